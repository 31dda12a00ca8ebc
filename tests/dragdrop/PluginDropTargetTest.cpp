// The drop target's parts called directly: interfaces and references, its
// registration by the frame, what a drop delivers, and shortcut resolution.
#include "DragFixtures.h"
#include "tests/support/GuiTestSupport.h"
#include "toolkit/Frame.h"
#include "toolkit/win32/Handles.h"
#include "toolkit/win32/PluginDropTarget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <shlobj.h>
#include <shlguid.h>

namespace {

using DropTargetRegistration = ParentWindowTest;

// A frame with one recording widget; drops are aimed at the widget's middle
// by putting the real cursor there.
class DropOntoFrame : public ParentWindowTest {
protected:
    void SetUp() override
    {
        // Building a Frame on the fixture's window also registers the frame's own drop target with
        // OLE, as the registration tests show. The target made below is a separate one that the
        // tests call directly.
        frame = new Frame(Rect(0, 0, 160, 120), window.handle(), nullptr);
        recorder = new DropRecorder(Rect(20, 20, 140, 100), true);
        frame->addChild(recorder);   // the frame takes over our reference
        // (80, 60) is the middle of the recorder's rectangle: (20+140)/2 and (20+100)/2. The drop
        // tests expect exactly this point as the drop position, because the target takes the
        // position from the real cursor and not from the POINTL it is given.
        const POINT p = window.toScreen(80, 60);
        SetCursorPos(p.x, p.y);
        target = new PluginDropTarget(frame);
        // A new target starts at a count of 0, so this gives the test the only reference.
        // TearDown's Release balances it.
        target->AddRef();
    }
    void TearDown() override
    {
        // The target is released while the frame it was built around still exists. The frame's own
        // registered target is dealt with by deleting the frame.
        target->Release();
        delete frame;
    }

    // DragEnter then Drop, as OLE calls them; answers the effect of the drop.
    DWORD drop(IDataObject* data, DWORD keys = MK_LBUTTON)
    {
        // DragEnter overwrites `effect` with its feedback, so the offered effects are set again
        // before Drop.
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        target->DragEnter(data, keys, POINTL{0, 0}, &effect);
        effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        // At the drop the mouse button has gone up, so MK_LBUTTON is removed while Ctrl is kept.
        // For example, MK_LBUTTON|MK_CONTROL arrives as MK_CONTROL and still gives
        // DROPEFFECT_COPY.
        EXPECT_EQ(S_OK, target->Drop(data, keys & ~MK_LBUTTON, POINTL{0, 0}, &effect));
        return effect;
    }

    Frame* frame = nullptr;
    DropRecorder* recorder = nullptr;   // borrowed; the frame holds it
    // Holds the single reference taken in SetUp.
    PluginDropTarget* target = nullptr;
};

// A scratch folder under the temporary folder, removed with its files.
class ScratchFolder {
public:
    // GetTempPathA's result ends in a backslash, so the folder name is appended directly. The
    // process id keeps concurrent runs apart. A failed CreateDirectoryA is not checked here; the
    // tests' later writeFile assertions catch it.
    ScratchFolder()
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        char name[MAX_PATH];
        std::snprintf(name, sizeof name, "%sgyre drop test %lu", temp, GetCurrentProcessId());
        path = name;
        CreateDirectoryA(path.c_str(), nullptr);
    }
    // Only files handed out by file() are deleted. Anything else left inside makes
    // RemoveDirectoryA fail, since it removes only empty folders.
    ~ScratchFolder()
    {
        for (const std::string& file : files)
            DeleteFileA(file.c_str());
        RemoveDirectoryA(path.c_str());
    }
    // Records and returns the full path; it creates nothing on disk.
    std::string file(const std::string& name)
    {
        files.push_back(path + "\\" + name);
        return files.back();
    }
    std::string path;

private:
    std::vector<std::string> files;
};

// Answers false when the file cannot be opened. The fclose result also reports a failed final
// flush.
bool writeFile(const std::string& path, const std::string& content)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fwrite(content.data(), 1, content.size(), f);
    return std::fclose(f) == 0;
}

// Saves a shell link at `link` pointing to `target`, as the shell would.
bool makeShortcut(const std::string& link, const std::string& target)
{
    // CoCreateInstance needs COM on this thread, which main's OleInitialize provides. Every failed
    // step answers false, and every interface obtained is released.
    IShellLinkA* shell = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&shell))))
        return false;
    bool saved = false;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shell->SetPath(target.c_str())) &&
        SUCCEEDED(shell->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        // IPersistFile::Save takes a wide path, so the ANSI path is converted with the ANSI code
        // page first.
        WCHAR wide[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
        saved = SUCCEEDED(file->Save(wide, TRUE));
        file->Release();
    }
    shell->Release();
    return saved;
}

// Answers an empty string when GetShortPathNameA fails, for instance for a missing file, because
// the buffer starts zeroed. The buffer is the same size the target uses for paths.
std::string shortPath(const std::string& path)
{
    char result[PluginDropTarget::kPathCapacity] = {};
    GetShortPathNameA(path.c_str(), result, sizeof result);
    return result;
}

// resolveShortcut rewrites the buffer in place. strncpy copies at most one byte less than the
// buffer, so even a too-long path stays terminated by the zeroed last byte.
std::string resolved(const std::string& path, bool* replaced = nullptr)
{
    char buffer[PluginDropTarget::kPathCapacity] = {};
    std::strncpy(buffer, path.c_str(), sizeof buffer - 1);
    const bool r = PluginDropTarget::resolveShortcut(buffer);
    if (replaced)
        *replaced = r;
    return buffer;
}

// Answers an empty string when the file cannot be opened, the same as for an empty file.
std::string fileContent(const std::string& path)
{
    std::string content;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return content;
    char chunk[512];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        content.append(chunk, n);
    std::fclose(f);
    return content;
}

}  // namespace

// -- Interfaces and references ------------------------------------------------

TEST(DropTargetInterfaces, DropTargetAndUnknownGiveTheObjectOthersNothing)
{
    struct Case { const IID* id; const char* name; bool given; };
    const Case cases[] = {
        {&IID_IDropTarget, "IDropTarget", true},
        {&IID_IUnknown, "IUnknown", true},
        {&IID_IDataObject, "IDataObject", false},
        {&IID_IDropSource, "IDropSource", false},
        {&IID_IMarshal, "IMarshal", false},   // OLE asks this one when registering
    };
    PluginDropTarget* target = new PluginDropTarget(nullptr);
    target->AddRef();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // `out` starts as a non-null value, so a refusal must actively set it to null to pass.
        void* out = reinterpret_cast<void*>(0x1234);
        const HRESULT hr = target->QueryInterface(*c.id, &out);
        if (c.given) {
            EXPECT_EQ(S_OK, hr);
            // Both IDropTarget and IUnknown must yield the same IDropTarget pointer.
            EXPECT_EQ(static_cast<IDropTarget*>(target), out);
            // The count was 1 after the AddRef above, and a successful query raised it to 2.
            // Releasing back to 1 proves the query added exactly one reference.
            EXPECT_EQ(1u, target->Release()) << "the answer carries its own reference";
        } else {
            EXPECT_EQ(E_NOINTERFACE, hr);
            EXPECT_EQ(nullptr, out);
        }
    }
    // Drops the last reference, which destroys the target.
    target->Release();
}

TEST(DropTargetInterfaces, LastReleaseDestroysAndAnswersTheCount)
{
    // Counts are compared with `before` rather than with zero, so the result does not depend on
    // targets alive when the test starts.
    const int before = PluginDropTarget::liveCount();
    PluginDropTarget* target = new PluginDropTarget(nullptr);
    // A new object starts at a count of 0, so the first AddRef answers 1.
    EXPECT_EQ(1u, target->AddRef());
    EXPECT_EQ(2u, target->AddRef());
    EXPECT_EQ(1u, target->Release());
    EXPECT_EQ(before + 1, PluginDropTarget::liveCount());
    EXPECT_EQ(0u, target->Release());
    EXPECT_EQ(before, PluginDropTarget::liveCount());
}

// -- Registration -------------------------------------------------------------

TEST_F(DropTargetRegistration, FrameWindowRegistersOneTargetAndRevokeDestroysIt)
{
    const int before = PluginDropTarget::liveCount();
    Frame* frame = new Frame(Rect(0, 0, 160, 120), window.handle(), nullptr);
    // Only constructing the frame on a window adds a live target.
    EXPECT_EQ(before + 1, PluginDropTarget::liveCount());
    // Registered: OLE refuses a second target for the same window.
    PluginDropTarget* second = new PluginDropTarget(nullptr);
    second->AddRef();
    // Refusing the second target proves that the frame's target is the one registered for the
    // window.
    EXPECT_EQ(DRAGDROP_E_ALREADYREGISTERED, RegisterDragDrop(win32::windowOf(frame), second));
    // OLE took no reference to `second`, so this release destroys it and the count returns to
    // before + 1.
    second->Release();
    const int registered = PluginDropTarget::liveCount();
    EXPECT_EQ(before + 1, registered);

    EXPECT_TRUE(frame->enableDropTarget(false));
    // Revoking makes OLE drop its reference, which is the last one held on the frame's target.
    EXPECT_EQ(registered - 1, PluginDropTarget::liveCount()) << "OLE's release destroys it";
    EXPECT_TRUE(frame->enableDropTarget(false)) << "nothing registered, nothing to do";
    // Switching back on creates and registers a fresh target, restoring the count.
    EXPECT_TRUE(frame->enableDropTarget(true));
    EXPECT_EQ(registered, PluginDropTarget::liveCount());
    delete frame;
    // Deleting the frame revokes the registration, which destroys that target.
    EXPECT_EQ(registered - 1, PluginDropTarget::liveCount());
}

TEST_F(DropTargetRegistration, SecondSwitchOnLeaksNoTarget)
{
    Frame* frame = new Frame(Rect(0, 0, 160, 120), window.handle(), nullptr);
    const int registered = PluginDropTarget::liveCount();
    // OLE refuses a second registration; the target made for it must go.
    EXPECT_FALSE(frame->enableDropTarget(true));
    // An unchanged count shows the target built for the refused attempt was destroyed rather than
    // leaked.
    EXPECT_EQ(registered, PluginDropTarget::liveCount());
    delete frame;
    EXPECT_EQ(registered - 1, PluginDropTarget::liveCount()) << "the first one is still revoked";
}

TEST_F(DropTargetRegistration, WindowlessFrameRegistersNothing)
{
    const int before = PluginDropTarget::liveCount();
    // With no parent window there is nothing to register on. Switching on fails, while switching
    // off still answers true.
    Frame frame(Rect(0, 0, 160, 120), nullptr, nullptr);
    EXPECT_FALSE(frame.enableDropTarget(true));
    EXPECT_TRUE(frame.enableDropTarget(false));
    EXPECT_EQ(before, PluginDropTarget::liveCount());
}

TEST(DropTargetHostWindow, ClosingItFirstStillFreesTheTarget)
{
    auto* host = new TestWindow(200, 150);
    const int before = PluginDropTarget::liveCount();
    Frame* frame = new Frame(Rect(0, 0, 160, 120), host->handle(), nullptr);
    delete host;   // destroys the frame's window with it
    // Destroying the host window already frees the frame's target. The delete below must not free
    // it a second time, so the count stays at `before`.
    EXPECT_EQ(before, PluginDropTarget::liveCount());
    EXPECT_FALSE(frame->isWindowOpen());
    delete frame;
    EXPECT_EQ(before, PluginDropTarget::liveCount());
}

// -- What a drop delivers -----------------------------------------------------

TEST_F(DropOntoFrame, FeedbackIsMoveOrCopyWithControlAndNoneForOtherData)
{
    struct Case { bool text; bool files; DWORD keys; DWORD effect; };
    const Case cases[] = {
        {true, false, MK_LBUTTON, DROPEFFECT_MOVE},
        {true, false, MK_LBUTTON | MK_CONTROL, DROPEFFECT_COPY},
        {false, true, MK_LBUTTON, DROPEFFECT_MOVE},
        {false, true, MK_LBUTTON | MK_SHIFT, DROPEFFECT_MOVE},   // only Ctrl copies
        {false, false, MK_LBUTTON, DROPEFFECT_NONE},
        {false, false, MK_LBUTTON | MK_CONTROL, DROPEFFECT_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "text " << c.text << ", files " << c.files
                                          << ", keys " << c.keys);
        TestDataObject data;
        if (c.text)
            data.offerText("x");
        if (c.files)
            data.offerFiles({"C:\\a.txt"});
        // LINK is offered too, but the expected answers are only MOVE, COPY or NONE.
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
        EXPECT_EQ(S_OK, target->DragEnter(&data, c.keys, POINTL{0, 0}, &effect));
        EXPECT_EQ(c.effect, effect);
        effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
        // DragOver receives no data object, yet gives the same answer as DragEnter, so the verdict
        // from DragEnter carries over to it.
        EXPECT_EQ(S_OK, target->DragOver(c.keys, POINTL{5, 5}, &effect));
        EXPECT_EQ(c.effect, effect);
        EXPECT_EQ(S_OK, target->DragLeave());
    }
    DWORD effect = DROPEFFECT_COPY;
    // A null data object gives NONE even though COPY is offered.
    EXPECT_EQ(S_OK, target->DragEnter(nullptr, MK_LBUTTON, POINTL{0, 0}, &effect));
    EXPECT_EQ(DROPEFFECT_NONE, effect) << "no data object at all";
}

TEST_F(DropOntoFrame, TextArrivesWithTheBlockSizeAtTheMousePosition)
{
    TestDataObject data;
    // 64 is requested as the block size, while "drifting" is only 8 characters. The reported size
    // must follow the block, not the text.
    data.offerText("drifting", 64);
    EXPECT_EQ(DROPEFFECT_MOVE, drop(&data));
    ASSERT_EQ(1, recorder->offers);
    EXPECT_EQ(DropText, recorder->type);
    EXPECT_EQ("drifting", recorder->text);
    EXPECT_EQ(static_cast<long>(data.lastBlockSize), recorder->size);
    EXPECT_GE(recorder->size, 64) << "the block's size, not the text's length";
    // The recorder's rectangle starts at (20, 20), yet it receives (80, 60): the position arrives
    // in frame coordinates.
    EXPECT_EQ(Point(80, 60), recorder->where);
    EXPECT_EQ(1, data.mediaReleased);
}

TEST_F(DropOntoFrame, BothFormatsArriveAsText)
{
    TestDataObject data;
    data.offerFiles({"C:\\a.txt"});
    data.offerText("both");
    drop(&data);
    ASSERT_EQ(1, recorder->offers);
    EXPECT_EQ(DropText, recorder->type);
    EXPECT_EQ("both", recorder->text);
    // When text is present, only one GetData call is made, for the text.
    EXPECT_EQ(1, data.getDataCalls) << "the file list is not fetched at all";
    EXPECT_EQ(1, data.mediaReleased);
}

TEST_F(DropOntoFrame, FileListArrivesAsNames)
{
    TestDataObject data;
    data.offerFiles({"C:\\one.txt", "C:\\a folder\\two words.wav", "D:\\three"});
    // With Ctrl held the drop copies; each of the three names arrives whole, including spaces and
    // folder parts.
    EXPECT_EQ(DROPEFFECT_COPY, drop(&data, MK_LBUTTON | MK_CONTROL));
    ASSERT_EQ(1, recorder->offers);
    EXPECT_EQ(DropFiles, recorder->type);
    EXPECT_EQ(3, recorder->size);
    EXPECT_EQ((std::vector<std::string>{"C:\\one.txt", "C:\\a folder\\two words.wav", "D:\\three"}),
              recorder->names);
    EXPECT_EQ(1, data.mediaReleased);
}

TEST_F(DropOntoFrame, NameThatCannotBeReadIsLeftOutOfTheList)
{
    // A list that opens with an empty name: DragQueryFileA counts five names
    // but answers 0 characters for the first.
    TestDataObject data;
    // The length is given explicitly because the list holds embedded zeros, where a plain string
    // constructor would stop at the first. The list ends with a double zero.
    data.offerRawFiles(std::string("\0C:\\b\0C:\\c\0C:\\d\0C:\\e\0\0", 23));
    drop(&data);
    ASSERT_EQ(1, recorder->offers);
    // The size counts only the names actually delivered: four of the five counted.
    EXPECT_EQ(4, recorder->size);
    EXPECT_EQ((std::vector<std::string>{"C:\\b", "C:\\c", "C:\\d", "C:\\e"}), recorder->names);
    EXPECT_EQ(1, data.mediaReleased);
}

TEST_F(DropOntoFrame, MediumWithoutReleaseObjectIsFreed)
{
    TestDataObject data;
    // Without a release object the medium's memory must be freed by the receiving side, so the
    // data object's own release count stays at 0.
    data.useReleaseObject = false;
    data.offerText("gone afterwards");
    drop(&data);
    ASSERT_EQ(1, recorder->offers);
    EXPECT_EQ(0, data.mediaReleased);
    // A freed handle no longer names a block.
    EXPECT_EQ(0u, GlobalSize(data.lastHandle));
}

TEST_F(DropOntoFrame, RefusedDropReportsNoEffectAndReleasesTheMedium)
{
    // A source told "moved" deletes its data; nothing here took it.
    Widget* editing = new Widget(Rect(0, 0, 10, 10));
    // The widget only needs to exist, so that focus or modality can be given to it.
    frame->addChild(editing);   // the frame takes over our reference
    struct Case { const char* name; bool focus; bool modal; bool answer; int offers; };
    const Case cases[] = {
        {"text being edited", true, false, true, 0},
        {"modal widget shown", false, true, true, 0},
        {"widget declines", false, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is reset on each pass so each case's offer count and answer stand alone.
        recorder->offers = 0;
        recorder->answer = c.answer;
        if (c.focus)
            frame->setFocusChild(editing);
        if (c.modal)
            frame->setModalChild(editing);
        TestDataObject data;
        data.offerText("refused");
        EXPECT_EQ(DROPEFFECT_NONE, drop(&data));
        EXPECT_EQ(c.offers, recorder->offers);
        // The medium is handed out once and released once even when nothing accepts the drop.
        EXPECT_EQ(1, data.mediaHandedOut);
        EXPECT_EQ(1, data.mediaReleased);
        // Clearing focus and modality keeps one case from affecting the next.
        frame->setFocusChild(nullptr);
        frame->setModalChild(nullptr);
    }
}

TEST(DropTargetWithoutFrame, DropFetchesNothing)
{
    PluginDropTarget* target = new PluginDropTarget(nullptr);
    target->AddRef();
    TestDataObject data;
    data.offerText("nowhere");
    DWORD effect = DROPEFFECT_MOVE;
    target->DragEnter(&data, MK_LBUTTON, POINTL{0, 0}, &effect);
    EXPECT_EQ(S_OK, target->Drop(&data, 0, POINTL{0, 0}, &effect));
    // With no frame the drop answers S_OK but reports NONE, and it fetches no data at all.
    EXPECT_EQ(DROPEFFECT_NONE, effect);
    EXPECT_EQ(0, data.getDataCalls);
    target->Release();
}

// -- Shortcuts ----------------------------------------------------------------

TEST(ShortcutResolution, ShortcutsBecomeTheirTargetsShortPathOthersStay)
{
    ScratchFolder folder;
    const std::string target = folder.file("a long target name.txt");
    ASSERT_TRUE(writeFile(target, "target"));
    const std::string gone = folder.file("removed target.txt");
    ASSERT_TRUE(writeFile(gone, "soon gone"));
    const std::string link = folder.file("to target.lnk");
    const std::string goneLink = folder.file("to removed.lnk");
    ASSERT_TRUE(makeShortcut(link, target));
    ASSERT_TRUE(makeShortcut(goneLink, gone));
    // The target is deleted after its shortcut is saved, so `goneLink` points to a missing file.
    ASSERT_TRUE(DeleteFileA(gone.c_str()));
    const std::string linkBytes = fileContent(link);
    ASSERT_FALSE(linkBytes.empty());
    // Real shortcuts under names that must not be taken for one.
    const std::string doubled = folder.file("to target.lnk.txt");
    const std::string noDot = folder.file("to target");
    const std::string notALink = folder.file("not a link.lnk");
    // Real shortcut bytes under other names show that content alone does not make a file resolve.
    // Only the "lnk" extension, in either case, does.
    ASSERT_TRUE(writeFile(doubled, linkBytes));
    ASSERT_TRUE(writeFile(noDot, linkBytes));
    ASSERT_TRUE(writeFile(notALink, "plain text"));
    const std::string capsLink = folder.file("upper case.LNK");
    ASSERT_TRUE(writeFile(capsLink, linkBytes));

    const std::string expected = shortPath(target);
    ASSERT_FALSE(expected.empty());
    // The short form must differ from the long name, otherwise a resolved result could not be told
    // apart from an unchanged path.
    ASSERT_NE(target, expected) << "the long name has a different short form";

    struct Case { std::string path; bool replaced; std::string result; };
    const Case cases[] = {
        {link, true, expected},
        {capsLink, true, expected},
        {goneLink, false, goneLink},   // the target is gone: the shortcut itself
        {doubled, false, doubled},
        {noDot, false, noDot},
        {notALink, false, notALink},   // the extension alone does not make a link
        {folder.path + "\\missing.lnk", false, folder.path + "\\missing.lnk"},
        {"C:\\dir.lnk\\file", false, "C:\\dir.lnk\\file"},   // the last dot counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // `replaced` starts as the opposite of the expected value, so the test sees that
        // resolved() actually wrote it.
        bool replaced = !c.replaced;
        EXPECT_EQ(c.result, resolved(c.path, &replaced));
        EXPECT_EQ(c.replaced, replaced);
    }
}

TEST_F(DropOntoFrame, DroppedShortcutArrivesAsItsTarget)
{
    ScratchFolder folder;
    const std::string target = folder.file("a long target name.txt");
    ASSERT_TRUE(writeFile(target, "target"));
    const std::string link = folder.file("to target.lnk");
    ASSERT_TRUE(makeShortcut(link, target));
    const std::string plain = folder.file("plain file.txt");
    ASSERT_TRUE(writeFile(plain, "plain"));

    TestDataObject data;
    // The plain file comes first, and the list order is kept in what the recorder receives.
    data.offerFiles({plain, link});
    drop(&data);
    ASSERT_EQ(1, recorder->offers);
    EXPECT_EQ((std::vector<std::string>{plain, shortPath(target)}), recorder->names)
        << "only the shortcut is replaced, and by the short form";
}
