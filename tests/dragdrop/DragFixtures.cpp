/*
 * Implements the drag fixtures: a COM data object that builds a fresh global block for each
 * GetData, a drop source that tracks OLE's drag loop, and a widget that records what a drop hands
 * it. GetData checks the format with QueryGetData and builds the block in makeBlock. With
 * useReleaseObject set, it attaches a MediumRelease whose last Release frees the block and
 * increments the data object's mediaReleased. The drop source's atomics are written from OLE's
 * calls on the UI thread and polled by the input thread.
 */
#include "DragFixtures.h"

#include <algorithm>
#include <cstring>

#include <shlobj.h>

namespace {

// The medium's release object: frees the block when the taker releases the
// medium, and counts that it did.
class MediumRelease : public IUnknown {
public:
    // It starts with one reference, the one the medium's taker releases. `released` points at the
    // data object's counter.
    MediumRelease(HGLOBAL block, int* released) : refs(1), block(block), released(released) {}
    virtual ~MediumRelease() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override
    {
        if (IsEqualIID(id, IID_IUnknown)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // The last Release frees the block, counts the release through the pointer and deletes the
    // object. The count it returns is the one left.
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = --refs;
        if (left == 0) {
            GlobalFree(block);
            ++*released;
            delete this;
        }
        return left;
    }

private:
    LONG refs;
    HGLOBAL block;
    int* released;
};

// A match needs the clip format, the HGLOBAL bit among the accepted storage types, and the content
// aspect. A null FORMATETC never matches.
bool sameFormat(const FORMATETC* f, CLIPFORMAT format)
{
    return f && f->cfFormat == format && (f->tymed & TYMED_HGLOBAL) &&
           f->dwAspect == DVASPECT_CONTENT;
}

}  // namespace

// -- TestDataObject -----------------------------------------------------------

TestDataObject::TestDataObject()
    : refs(1), hasText(false), textBlockSize(0), hasFiles(false)
{
}

TestDataObject::~TestDataObject() = default;

HRESULT STDMETHODCALLTYPE TestDataObject::QueryInterface(REFIID id, void** out)
{
    if (IsEqualIID(id, IID_IDataObject) || IsEqualIID(id, IID_IUnknown)) {
        *out = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE TestDataObject::AddRef() { return ++refs; }
// Release never deletes: the object lives on the stack, and refs only records whether OLE's AddRef
// and Release calls balance.
ULONG STDMETHODCALLTYPE TestDataObject::Release() { return --refs; }

void TestDataObject::offerText(const std::string& t, size_t blockSize)
{
    hasText = true;
    text = t;
    // The block fits at least the text and its zero. "dragged text" with 100 gives 100; the
    // default of 0 gives 12 + 1 = 13.
    textBlockSize = std::max(blockSize, t.size() + 1);
}

void TestDataObject::offerFiles(const std::vector<std::string>& names)
{
    // Each name is followed by a zero, and the list ends with one more: {"C:\a.txt"} becomes
    // "C:\a.txt", a zero, then another zero.
    std::string area;
    for (const std::string& name : names) {
        area += name;
        area += '\0';
    }
    area += '\0';
    offerRawFiles(area);
}

void TestDataObject::offerRawFiles(const std::string& names)
{
    hasFiles = true;
    fileNames = names;
}

HGLOBAL TestDataObject::makeBlock(CLIPFORMAT format) const
{
    // Any format but CF_TEXT builds the file list; QueryGetData only lets CF_TEXT and CF_HDROP
    // through.
    if (format == CF_TEXT) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, textBlockSize);
        if (block) {
            // The block is zero-filled, so any bytes after the text's terminator are zero.
            std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
            GlobalUnlock(block);
        }
        return block;
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + fileNames.size());
    if (block) {
        auto* list = static_cast<DROPFILES*>(GlobalLock(block));
        // The names follow right after the header, as 8-bit characters.
        list->pFiles = sizeof(DROPFILES);
        list->fWide = FALSE;
        std::memcpy(reinterpret_cast<char*>(list) + sizeof(DROPFILES), fileNames.data(),
                    fileNames.size());
        GlobalUnlock(block);
    }
    return block;
}

HRESULT STDMETHODCALLTYPE TestDataObject::GetData(FORMATETC* format, STGMEDIUM* medium)
{
    ++getDataCalls;
    // A null medium or a format not on offer gets DV_E_FORMATETC and builds no block.
    if (!medium || QueryGetData(format) != S_OK)
        return DV_E_FORMATETC;
    HGLOBAL block = makeBlock(format->cfFormat);
    if (!block)
        return E_OUTOFMEMORY;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    // Without a release object, pUnkForRelease is null and the taker must GlobalFree the block;
    // mediaReleased then does not count it.
    medium->pUnkForRelease = useReleaseObject ? new MediumRelease(block, &mediaReleased) : nullptr;
    ++mediaHandedOut;
    lastHandle = block;
    // GlobalSize can exceed the size asked for; the text drop test expects this figure as the size
    // the recorder receives.
    lastBlockSize = GlobalSize(block);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE TestDataObject::QueryGetData(FORMATETC* format)
{
    if ((hasText && sameFormat(format, CF_TEXT)) || (hasFiles && sameFormat(format, CF_HDROP)))
        return S_OK;
    return DV_E_FORMATETC;
}

HRESULT STDMETHODCALLTYPE TestDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out)
{
    if (out)
        out->ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE TestDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE TestDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC** out)
{
    if (out)
        *out = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE TestDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT STDMETHODCALLTYPE TestDataObject::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }

HRESULT STDMETHODCALLTYPE TestDataObject::EnumDAdvise(IEnumSTATDATA**)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

// -- TestDropSource -----------------------------------------------------------

TestDropSource::TestDropSource()
    : dragging(false), ended(false), lastFeedback(0xFFFFFFFF), feedbackX(0), feedbackY(0), feedbackCalls(0),
      refs(1)
{
}

TestDropSource::~TestDropSource() = default;

HRESULT STDMETHODCALLTYPE TestDropSource::QueryInterface(REFIID id, void** out)
{
    if (IsEqualIID(id, IID_IDropSource) || IsEqualIID(id, IID_IUnknown)) {
        *out = static_cast<IDropSource*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE TestDropSource::AddRef() { return ++refs; }
ULONG STDMETHODCALLTYPE TestDropSource::Release() { return --refs; }

HRESULT STDMETHODCALLTYPE TestDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState)
{
    // Set on OLE's first call; the input thread waits for it before moving the pointer.
    dragging = true;
    // A released left button drops and Escape cancels; either way `ended` is set for the input
    // thread.
    if (escapePressed || !(keyState & MK_LBUTTON)) {
        ended = true;
        return escapePressed ? DRAGDROP_S_CANCEL : DRAGDROP_S_DROP;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TestDropSource::GiveFeedback(DWORD effect)
{
    POINT p = {0, 0};
    GetCursorPos(&p);
    // Position first: the input thread waits on the count, then reads both.
    lastFeedback = effect;
    feedbackX = p.x;
    feedbackY = p.y;
    // Incremented after the effect and position are stored, so a reader that sees the new count
    // also finds this call's values.
    ++feedbackCalls;
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

// -- DropRecorder -------------------------------------------------------------

DropRecorder::DropRecorder(const Rect& bounds, bool answer) : Widget(bounds), answer(answer) {}

// For files, `size` is the name count and `data` holds that many string pointers. For text,
// `data[0]` is the block and `size` limits the read to the first zero.
bool DropRecorder::acceptDrop(void** data, long size, DropType type, const Point& where)
{
    ++offers;
    this->type = type;
    this->size = size;
    this->where = where;
    // Cleared so that neither field keeps anything from an earlier drop of the other kind.
    names.clear();
    text.clear();
    if (type == DropFiles) {
        for (long i = 0; i < size; ++i)
            names.push_back(static_cast<const char*>(data[i]));
    } else {
        const char* block = static_cast<const char*>(data[0]);
        text.assign(block, strnlen(block, static_cast<size_t>(size)));
    }
    return answer;
}
