#include "toolkit/win32/PluginDropTarget.h"

#include "toolkit/Frame.h"

#include <cstring>
#include <new>

#include <shlobj.h>
#include <shlguid.h>

namespace {

int liveTargets = 0;

// Both formats are asked for as a global memory block of the whole content.
FORMATETC formatOf(CLIPFORMAT format)
{
    FORMATETC f;
    f.cfFormat = format;
    f.ptd = nullptr;
    f.dwAspect = DVASPECT_CONTENT;
    f.lindex = -1;
    f.tymed = TYMED_HGLOBAL;
    return f;
}

bool offers(IDataObject* data, CLIPFORMAT format)
{
    FORMATETC f = formatOf(format);
    return data->QueryGetData(&f) == S_OK;
}

bool endsWithLinkExtension(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    if (!dot)
        return false;
    // Compared by hand: the extension is plain ASCII whatever the code page.
    const char kExtension[] = ".lnk";
    for (int i = 0; i < 5; ++i) {
        char c = dot[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kExtension[i])
            return false;
    }
    return true;
}

// No window, no search dialog, at most half a second spent looking for a
// target that has moved.
const DWORD kResolveFlags = SLR_NO_UI | SLR_ANY_MATCH | (500u << 16);

}  // namespace

PluginDropTarget::PluginDropTarget(Frame* frame) : refs(0), accepting(false), frame(frame)
{
    ++liveTargets;
}

PluginDropTarget::~PluginDropTarget() { --liveTargets; }

int PluginDropTarget::liveCount() { return liveTargets; }

// -- IUnknown -----------------------------------------------------------------

HRESULT STDMETHODCALLTYPE PluginDropTarget::QueryInterface(REFIID id, void** out)
{
    if (!out)
        return E_POINTER;
    if (IsEqualIID(id, IID_IDropTarget) || IsEqualIID(id, IID_IUnknown)) {
        *out = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE PluginDropTarget::AddRef() { return static_cast<ULONG>(++refs); }

ULONG STDMETHODCALLTYPE PluginDropTarget::Release()
{
    const LONG left = --refs;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return static_cast<ULONG>(left);
}

// -- IDropTarget --------------------------------------------------------------

HRESULT STDMETHODCALLTYPE PluginDropTarget::DragEnter(IDataObject* data, DWORD keyState,
                                                      POINTL point, DWORD* effect)
{
    accepting = false;
    if (data && (offers(data, CF_TEXT) || offers(data, CF_HDROP))) {
        accepting = true;
        return DragOver(keyState, point, effect);
    }
    if (effect)
        *effect = DROPEFFECT_NONE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE PluginDropTarget::DragOver(DWORD keyState, POINTL, DWORD* effect)
{
    // The widgets are not asked while the drag goes on: the feedback is the
    // same over the whole window, and only the drop finds out who takes it.
    if (effect)
        *effect = feedback(keyState);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE PluginDropTarget::DragLeave() { return S_OK; }

HRESULT STDMETHODCALLTYPE PluginDropTarget::Drop(IDataObject* data, DWORD keyState, POINTL,
                                                 DWORD* effect)
{
    bool taken = false;
    if (frame && data) {
        FORMATETC text = formatOf(CF_TEXT);
        FORMATETC files = formatOf(CF_HDROP);
        STGMEDIUM medium = {};
        bool isText = true;
        HRESULT got = data->GetData(&text, &medium);
        if (FAILED(got)) {
            isText = false;
            got = data->GetData(&files, &medium);
        }
        if (SUCCEEDED(got)) {
            // Anything but a global block was not asked for and cannot be read
            // as one; it is still the data object's to get back.
            if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
                taken = isText ? deliverText(medium.hGlobal)
                               : deliverFiles(static_cast<HDROP>(medium.hGlobal));
            }
            // Through its release object when it has one, else GlobalFree.
            ReleaseStgMedium(&medium);
        }
    }
    // The source reads the answer as what became of its data: a move it was
    // told of would delete text or files that nobody took.
    if (effect)
        *effect = taken ? feedback(keyState) : DROPEFFECT_NONE;
    DragLeave();
    return S_OK;
}

// -- Delivery -----------------------------------------------------------------

DWORD PluginDropTarget::feedback(DWORD keyState) const
{
    if (!accepting)
        return DROPEFFECT_NONE;
    return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

bool PluginDropTarget::deliverText(HGLOBAL block)
{
    void* text = GlobalLock(block);
    const SIZE_T size = GlobalSize(block);
    bool taken = false;
    if (text && size) {
        Point where;
        frame->mousePosition(where);
        void* list[1] = {text};
        taken = frame->acceptDrop(list, static_cast<long>(size), DropText, where);
    }
    if (text)
        GlobalUnlock(block);
    return taken;
}

bool PluginDropTarget::deliverFiles(HDROP files)
{
    const UINT count = DragQueryFileA(files, 0xFFFFFFFF, nullptr, 0);
    if (count == 0)
        return false;
    char** names = new (std::nothrow) char*[count];
    if (!names)
        return false;
    long listed = 0;
    for (UINT i = 0; i < count; ++i) {
        char path[kPathCapacity];
        // A name that cannot be read is left out; the others still go.
        if (DragQueryFileA(files, i, path, kPathCapacity) == 0)
            continue;
        resolveShortcut(path);
        char* copy = new (std::nothrow) char[kPathCapacity];
        if (!copy)
            continue;
        std::memcpy(copy, path, kPathCapacity);
        names[listed++] = copy;
    }
    Point where;
    frame->mousePosition(where);
    const bool taken = frame->acceptDrop(reinterpret_cast<void**>(names), listed, DropFiles, where);
    for (long i = 0; i < listed; ++i)
        delete[] names[i];
    delete[] names;
    return taken;
}

bool PluginDropTarget::resolveShortcut(char* path)
{
    if (!path || !endsWithLinkExtension(path))
        return false;
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return false;
    bool replaced = false;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        WCHAR wide[2 * kPathCapacity];
        bool ok = MultiByteToWideChar(CP_ACP, 0, path, -1, wide, 2 * kPathCapacity) != 0;
        ok = ok && SUCCEEDED(file->Load(wide, STGM_READ));
        ok = ok && SUCCEEDED(link->Resolve(nullptr, kResolveFlags));
        if (ok) {
            // Read into scratch buffers: a failed or empty answer must leave
            // the shortcut's own name in place.
            char target[kPathCapacity] = {};
            char shortTarget[kPathCapacity] = {};
            WIN32_FIND_DATAA found;
            // Not every shell link object honours the short-path flag, nor
            // fails Resolve when the target is gone; asking the file system
            // for the short name settles both, since a missing file has none.
            if (link->GetPath(target, kPathCapacity, &found, SLGP_SHORTPATH) == S_OK && target[0]) {
                const DWORD length = GetShortPathNameA(target, shortTarget, kPathCapacity);
                if (length > 0 && length < static_cast<DWORD>(kPathCapacity)) {
                    std::memcpy(path, shortTarget, kPathCapacity);
                    replaced = true;
                }
            }
        }
        file->Release();
    }
    link->Release();
    return replaced;
}
