/*
 * Builds the harness for in-process editor tests: EditorSession creates a ModulatorEffect whose
 * editor factory yields a ProbeEditor, makes a parent window for it, and talks to the effect only
 * through the record's parameter and dispatch entries, as a host would. The UI thread drives
 * everything by pumping messages: idle pumps, runs one editor idle and pumps again, and pumpUntil
 * repeats that. runInput runs an input script on a worker thread while the UI thread keeps
 * pumping. The input helpers queue real mouse and keyboard events; click and rightClick wait on
 * counters that the pump raises for each button press it sees. Resource helpers read pixels and
 * rebuild bitmap files from the test program's resources.
 */
#include "tests/editor/EditorTestSupport.h"

#include "effect/ModulatorEffect.h"
#include "host/Opcodes.h"
#include "hostkit/win32/Screen.h"
#include "toolkit/Frame.h"
#include "toolkit/win32/Handles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

namespace {

// Presses the UI thread has finished handling.
std::atomic<int> pressesHandled(0);
// The same count for right-button presses; rightClick waits on it.
std::atomic<int> rightPressesHandled(0);

// The counters only rise, so a waiter compares them with a value it read before pressing.
void pumpMessages()
{
    hostkit::Screen::pump([](const MSG& msg) {
        // A second press soon after the first may arrive as a double-click message instead of a
        // down, so both must count or click would wait out its whole timeout.
        if (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK)
            ++pressesHandled;
        if (msg.message == WM_RBUTTONDOWN || msg.message == WM_RBUTTONDBLCLK)
            ++rightPressesHandled;
    });
}

// Only the flags are set and no coordinates are given, so the event acts at wherever moveTo left
// the cursor.
void sendMouse(DWORD flags)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    SendInput(1, &in, sizeof in);
}

// Factory passed to ModulatorEffect so that its editor is a ProbeEditor; the constructor's
// static_cast depends on this.
EditorBase* makeProbeEditor(ModulatorEffect* effect) { return new ProbeEditor(effect); }

} // namespace

EditorSession::EditorSession() : record(nullptr), effect(nullptr), editor(nullptr), parent(nullptr)
{
    effect = new ModulatorEffect(&TestHost::callback, makeProbeEditor);
    // The record and editor are read back once; every later call goes through the record's
    // entries.
    record = effect->record();
    editor = static_cast<ProbeEditor*>(effect->editor());
    // Made before any open(), because opEditorOpen receives this window as the parent.
    parent = hostkit::Screen::makeWindow(40, 40, 308, 214);
    pumpMessages();
}

// Order matters: close detaches the frame while the effect and parent still exist, the parent goes
// after the effect, and the last pump drains the destroy messages.
EditorSession::~EditorSession()
{
    close();
    delete effect;   // and its editor
    DestroyWindow(parent);
    pumpMessages();
}

void EditorSession::open()
{
    // ASSERT_EQ in a void method returns only from open on failure, not from the calling test.
    ASSERT_EQ(1, dispatch(opEditorOpen, 0, 0, parent));
    UpdateWindow(parent);
    // Forces the frame window to paint now, so a capture taken right after open sees drawn pixels.
    RedrawWindow(win32::windowOf(frame()), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    idle();
}

void EditorSession::close()
{
    // Closes only while a frame exists, so a test's own close followed by the destructor's close
    // sends opEditorClose once.
    if (editor->getFrame())
        dispatch(opEditorClose);
    pumpMessages();
}

void EditorSession::setParam(int32_t index, float value)
{
    // Runs on whichever thread calls it; the thread tests call it from a second thread.
    record->setParamEntry(record, index, value);
}

float EditorSession::param(int32_t index) { return record->getParamEntry(record, index); }

intptr_t EditorSession::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt)
{
    return record->dispatchEntry(record, opcode, index, value, ptr, opt);
}

// Null while the editor is closed, so childAt and child<T> then give null.
Frame* EditorSession::frame() const { return editor->getFrame(); }

Widget* EditorSession::childAt(int slot) const
{
    return frame() ? frame()->childAt(slot) : nullptr;
}

void EditorSession::idle()
{
    // Pumping first lets queued input reach the controls before the idle; pumping afterwards
    // handles what the idle posted or invalidated.
    pumpMessages();
    dispatch(opEditorIdle);
    pumpMessages();
}

bool EditorSession::pumpUntil(const std::function<bool()>& done)
{
    // 5000 rounds, each with at least a 2 ms sleep, make the 10 s; the final check still counts a
    // condition that became true during the last round.
    for (int i = 0; i < 5000; ++i) {
        if (done())
            return true;
        idle();
        Sleep(2);
    }
    return done();
}

POINT EditorSession::toScreen(int x, int y) const
{
    POINT p = {x, y};
    ClientToScreen(win32::windowOf(frame()), &p);
    return p;
}

std::vector<uint32_t> EditorSession::capture() const
{
    return hostkit::Screen::grab(win32::windowOf(frame()), 308, 214).pixels;
}

uint32_t EditorSession::pixel(const std::vector<uint32_t>& shot, int x, int y) const
{
    // Uses the same 308-pixel row stride as capture: point (10, 2) is element 2 × 308 + 10 = 626.
    return shot[static_cast<size_t>(y) * 308 + x];
}

uint32_t resourcePixel(int32_t resourceId, int x, int y)
{
    // Loaded as a DIB section so that GetPixel on a memory DC reads the stored colours. A missing
    // resource gives 0xffffffff, which no 0x00RRGGBB result can equal.
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr),
                                                     MAKEINTRESOURCEA(resourceId), IMAGE_BITMAP,
                                                     0, 0, LR_CREATEDIBSECTION));
    if (!bitmap)
        return 0xffffffff;
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    COLORREF c = GetPixel(memory, x, y);
    // The bitmap is selected out again before the DC and the bitmap are deleted.
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
    // COLORREF keeps red in its low byte; this reorders it to 0x00RRGGBB, so RGB(1, 2, 3) becomes
    // 0x010203.
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

namespace input {

void moveTo(POINT p)
{
    SetCursorPos(p.x, p.y);
    Sleep(10);
}

// Wine keeps each thread's last answer of GetAsyncKeyState for 50 ms while
// that thread goes on asking; a press within 50 ms of the UI thread's last
// reading (the previous click's handler) would read as "up" there. The gap
// lets that answer expire.
void buttonDown()
{
    Sleep(60);
    sendMouse(MOUSEEVENTF_LEFTDOWN);
    Sleep(10);
}

void buttonUp() { sendMouse(MOUSEEVENTF_LEFTUP); Sleep(10); }

// The same 50 ms as for the left button: the handler reads the button state.
void rightButtonDown()
{
    Sleep(60);
    sendMouse(MOUSEEVENTF_RIGHTDOWN);
    Sleep(10);
}

void rightButtonUp() { sendMouse(MOUSEEVENTF_RIGHTUP); Sleep(10); }

void rightClick(POINT p)
{
    moveTo(p);
    const int before = rightPressesHandled;
    rightButtonDown();
    // waitFor's result is ignored, so after about 10 s without a handled press the button is
    // released anyway.
    waitFor([&] { return rightPressesHandled > before; });
    rightButtonUp();
}

void click(POINT p)
{
    moveTo(p);
    const int before = pressesHandled;
    buttonDown();
    waitFor([&] { return pressesHandled > before; });
    buttonUp();
}

void keyDown(WORD virtualKey)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = virtualKey;
    SendInput(1, &in, sizeof in);
    Sleep(10);
}

void keyUp(WORD virtualKey)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = virtualKey;
    in.ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, &in, sizeof in);
    Sleep(10);
}

void key(WORD virtualKey)
{
    keyDown(virtualKey);
    keyUp(virtualKey);
}

void typeText(const char* text)
{
    for (const char* c = text; *c; ++c) {
        // VkKeyScanA returns the key in its low byte and the shift state in its high byte. Bit 0
        // of that byte is Shift, so 'A' is typed as Shift held around the A key. Ctrl and Alt bits
        // are not pressed.
        SHORT scan = VkKeyScanA(*c);
        bool shift = (scan >> 8) & 1;
        if (shift)
            keyDown(VK_SHIFT);
        key(static_cast<WORD>(scan & 0xff));
        if (shift)
            keyUp(VK_SHIFT);
    }
}

} // namespace input

void runInput(EditorSession& session, const std::function<void()>& script)
{
    // Brings the parent to the foreground so the queued input goes to the editor's window.
    SetForegroundWindow(session.parent);
    std::atomic<bool> finished(false);
    // The script's waits only end if the UI thread pumps, so the script runs here and the UI
    // thread stays in pumpUntil until it finishes.
    std::thread worker([&] {
        script();
        finished = true;
    });
    session.pumpUntil([&] { return finished.load(); });
    worker.join();
    // A few more idle rounds handle events the script queued just before it ended.
    for (int i = 0; i < 5; ++i) {
        session.idle();
        Sleep(5);
    }
}

bool waitFor(const std::function<bool()>& done)
{
    // Only sleeps and never pumps, so the condition must change on another thread; 2000 × 5 ms
    // gives the 10 s.
    for (int i = 0; i < 2000; ++i) {
        if (done())
            return true;
        Sleep(5);
    }
    return done();
}

bool findEditorData(int32_t id, const unsigned char*& data, size_t& size)
{
    HMODULE module = GetModuleHandleA(nullptr);
    // Type 10 is RT_RCDATA, whose resource is returned in place. Otherwise type 2, RT_BITMAP,
    // holds the DIB without the 14-byte file header, and a .bmp file is rebuilt from it.
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10));
    if (!found) {
        // Rebuilt files stay here for the life of the program, so the pointer handed back stays
        // valid after the call.
        static std::map<int32_t, std::vector<unsigned char>> files;
        HRSRC bitmap = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));
        HGLOBAL loaded = bitmap ? LoadResource(module, bitmap) : nullptr;
        const auto* dib = loaded ? static_cast<const unsigned char*>(LockResource(loaded)) : nullptr;
        const DWORD dibSize = bitmap ? SizeofResource(module, bitmap) : 0;
        if (!dib || dibSize < sizeof(BITMAPINFOHEADER))
            return false;
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
        // A palette exists only at 8 bits per pixel or fewer; biClrUsed 0 means all 2^bits
        // entries, for example 256 entries at 8 bits.
        const DWORD colours = header->biBitCount <= 8
                                  ? (header->biClrUsed ? header->biClrUsed : 1u << header->biBitCount)
                                  : 0;
        std::vector<unsigned char>& file = files[id];
        file.assign(14, 0);
        // With a 40-byte header and 256 four-byte colours, the pixels start at 14 + 40 + 1024 =
        // 1078.
        const DWORD total = 14 + dibSize, bitsAt = 14 + header->biSize + colours * 4;
        file[0] = 'B';
        file[1] = 'M';
        // Writes the file size at offset 2 and the pixel offset at offset 10, both little-endian,
        // as the BMP file header lays them out.
        for (int k = 0; k < 4; ++k) {
            file[2 + k] = static_cast<unsigned char>(total >> (8 * k));
            file[10 + k] = static_cast<unsigned char>(bitsAt >> (8 * k));
        }
        file.insert(file.end(), dib, dib + dibSize);
        data = file.data();
        size = file.size();
        return true;
    }
    HGLOBAL loaded = LoadResource(module, found);
    data = loaded ? static_cast<const unsigned char*>(LockResource(loaded)) : nullptr;
    size = SizeofResource(module, found);
    return data && size > 0;
}

std::vector<RequestCall> requestsOf(const TestHost& host, int32_t code)
{
    std::vector<RequestCall> out;
    // Keeps matching calls in the order the host recorded them.
    for (const RequestCall& call : host.calls())
        if (call.code == code)
            out.push_back(call);
    return out;
}
