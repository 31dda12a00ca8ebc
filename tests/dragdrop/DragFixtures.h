// DragFixtures: both ends of a drag for the drop-target tests. A data object
// that offers text and file lists as global memory blocks and counts how the
// target gives them back, a drop source that reports the feedback OLE shows,
// and a widget that records what the frame offers it.
#pragma once

#include "tests/support/GuiTestSupport.h"
#include "toolkit/Widget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include <windows.h>
#include <ole2.h>

// Offers CF_TEXT and/or CF_HDROP. Every GetData hands out a fresh block; with
// `useReleaseObject` the medium carries a release object that frees it and
// counts the release, else the taker must GlobalFree it. Lives on the stack:
// its own count only checks that OLE balances AddRef and Release.
class TestDataObject : public IDataObject {
public:
    TestDataObject();
    virtual ~TestDataObject();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDataObject
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink,
                                      DWORD* connection) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) override;

    // `text` and its terminating zero at the start of a block of at least
    // `blockSize` bytes.
    void offerText(const std::string& text, size_t blockSize = 0);
    // A DROPFILES list of these names in the ANSI code page.
    void offerFiles(const std::vector<std::string>& names);
    // A DROPFILES list whose name area is exactly `names` (zero-separated,
    // ending in two zeros), for lists no well-behaved source would make.
    void offerRawFiles(const std::string& names);

    bool useReleaseObject = true;
    int getDataCalls = 0;
    int mediaHandedOut = 0;
    int mediaReleased = 0;          // through the release object
    HGLOBAL lastHandle = nullptr;   // the block handed out last
    SIZE_T lastBlockSize = 0;       // its GlobalSize when handed out

private:
    HGLOBAL makeBlock(CLIPFORMAT format) const;

    LONG refs;
    bool hasText;
    std::string text;
    size_t textBlockSize;
    bool hasFiles;
    std::string fileNames;   // the name area of the DROPFILES block
};

// Drops when the left button is up, cancels on Escape, and remembers the
// effect OLE asked it to show the user.
class TestDropSource : public IDropSource {
public:
    TestDropSource();
    virtual ~TestDropSource();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDropSource
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

    // Read by the input thread while OLE's loop runs on the UI thread.
    std::atomic<bool> dragging;
    std::atomic<bool> ended;   // QueryContinueDrag has answered drop or cancel
    std::atomic<DWORD> lastFeedback;
    std::atomic<long> feedbackX;   // the cursor when the feedback was given
    std::atomic<long> feedbackY;
    std::atomic<int> feedbackCalls;

private:
    LONG refs;
};

// Records every drop the frame offers it and answers `answer`.
class DropRecorder : public Widget {
public:
    DropRecorder(const Rect& bounds, bool answer);

    // Widget
    bool acceptDrop(void** data, long size, DropType type, const Point& where) override;

    bool answer;
    int offers = 0;
    DropType type = DropFiles;
    long size = -1;
    Point where;
    std::vector<std::string> names;   // DropFiles
    std::string text;                 // DropText, up to its first zero
};

// A visible parent window of the test's own, destroyed with the test.
class ParentWindowTest : public ::testing::Test {
protected:
    TestWindow window{200, 150};
};
