// PluginDropTarget: the OLE drop target every frame registers for its window.
// Reads a dragged text block or file list (shortcuts replaced by their
// targets) and offers it to the frame's widgets; lives as long as OLE holds it.
#pragma once

#include "toolkit/Geometry.h"

#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

class Frame;

// UI thread only: OLE calls it during its modal drag loop on the thread that
// registered it. Created with no reference; RegisterDragDrop takes the first
// and the Release that follows RevokeDragDrop destroys it.
class PluginDropTarget : public IDropTarget {
public:
    explicit PluginDropTarget(Frame* frame);
    virtual ~PluginDropTarget();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDropTarget
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point,
                                        DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL point,
                                   DWORD* effect) override;

    // Replaces a path ending in ".lnk" (any case), held in a buffer of
    // kPathCapacity characters, with the short form of the shortcut's target.
    // Answers true only when the path was replaced; otherwise it is unchanged.
    static bool resolveShortcut(char* path);

    static const int kPathCapacity = 1024;

    // Targets alive in this process: how a leak check sees that the last
    // Release really destroyed one.
    static int liveCount();

private:
    DWORD feedback(DWORD keyState) const;
    bool deliverText(HGLOBAL block);
    bool deliverFiles(HDROP files);

    LONG refs;
    bool accepting;   // the drag now over the window offers text or files
    Frame* frame;     // borrowed; the frame revokes us before it goes
};
