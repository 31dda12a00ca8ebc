// What openWindow builds: every child in its place, order and tag, and the
// note menu in the frame exactly while Sync is on.
#include "tests/editor/EditorTestSupport.h"

#include "controls/BufferedFilmstripKnob.h"
#include "controls/CaptionedPictureOverlay.h"
#include "controls/PopupMenuControl.h"
#include "controls/TextField.h"
#include "controls/ToggleButton.h"
#include "controls/VerticalSlider.h"
#include "controls/WaveformPad.h"
#include "effect/Parameters.h"
#include "host/Opcodes.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>

namespace {

enum Kind { Pad, Button, Knob, Field, Slider, Credits, Menu };

struct ChildCase {
    Kind kind;
    Rect bounds;
    int tag;
};

// Rows are in child order: row i describes childAt(i). The pad comes first, then five buttons,
// then each knob or slider followed by its text field, then three more buttons and the credits
// last.
const ChildCase kChildren[] = {
    {Pad, Rect(16, 33, 201, 111), 9999},
    {Button, Rect(15, 120, 49, 133), 1000},
    {Button, Rect(55, 120, 89, 133), 1001},
    {Button, Rect(95, 120, 129, 133), 1002},
    {Button, Rect(135, 120, 169, 133), 1003},
    {Button, Rect(175, 120, 209, 133), 1004},
    {Knob, Rect(19, 160, 51, 192), kPitch},
    {Field, Rect(14, 141, 52, 152), 100},
    {Knob, Rect(69, 160, 101, 192), kDepth},
    {Field, Rect(64, 141, 102, 152), 101},
    {Knob, Rect(129, 160, 161, 192), kSpeed},
    {Field, Rect(123, 141, 150, 152), 104},
    {Slider, Rect(226, 45, 240, 192), kOutputLevel},
    {Field, Rect(216, 31, 250, 42), 106},
    {Slider, Rect(266, 45, 280, 192), kMixLevel},
    {Field, Rect(256, 31, 290, 42), 107},
    {Button, Rect(175, 160, 209, 173), kEnableSpeed},
    {Button, Rect(175, 180, 209, 193), kMonoStereo},
    {Button, Rect(154, 142, 165, 153), kSync},
    {Credits, Rect(174, 7, 294, 27), 2000},
};

// Tests kind by dynamic_cast, so a subclass of the expected control type also passes.
bool isKind(Widget* w, Kind kind)
{
    switch (kind) {
    case Pad: return dynamic_cast<WaveformPad*>(w) != nullptr;
    case Button: return dynamic_cast<ToggleButton*>(w) != nullptr;
    case Knob: return dynamic_cast<BufferedFilmstripKnob*>(w) != nullptr;
    case Field: return dynamic_cast<TextField*>(w) != nullptr;
    case Slider: return dynamic_cast<VerticalSlider*>(w) != nullptr;
    case Credits: return dynamic_cast<CaptionedPictureOverlay*>(w) != nullptr;
    case Menu: return dynamic_cast<PopupMenuControl*>(w) != nullptr;
    }
    // Reached only for a value outside the enumerators, and such a value matches no kind.
    return false;
}

// Bounds are compared as strings so that a failure prints all four edges, in the order left, top,
// right, bottom.
std::string describe(const Rect& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

void expectFixedLayout(EditorSession& s)
{
    ASSERT_NE(nullptr, s.frame());
    // The loop reads kChildren up to kFixedChildCount, so the table must have at least that many
    // rows. Children past the fixed ones, such as the note menu, are left to other checks.
    for (int i = 0; i < kFixedChildCount; ++i) {
        SCOPED_TRACE("child " + std::to_string(i));
        Widget* w = s.childAt(i);
        ASSERT_NE(nullptr, w);
        // On a mismatch, the dynamic type name shows which control sits in the slot instead.
        EXPECT_TRUE(isKind(w, kChildren[i].kind)) << typeid(*w).name();
        EXPECT_EQ(describe(kChildren[i].bounds), describe(w->getBounds()));
        // The tag lives on Control, so a Widget that is not a Control stops this child's checks
        // here.
        Control* c = dynamic_cast<Control*>(w);
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(kChildren[i].tag, c->tag);
        // Each child must be attached to this session's frame, not just created.
        EXPECT_EQ(static_cast<Widget*>(s.frame()), w->getOwnerFrame());
    }
}

void expectNoteMenuLast(EditorSession& s)
{
    // Exactly one child beyond the fixed ones, so the menu is added once and nothing else comes
    // with it.
    ASSERT_EQ(kFixedChildCount + 1, s.frame()->childCount());
    PopupMenuControl* menu = s.child<PopupMenuControl>(SlotNoteMenu);
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(2001, menu->tag);
    // The menu takes the same rectangle as the field tagged 104 in kChildren, so it covers that
    // field.
    EXPECT_EQ(describe(Rect(123, 141, 150, 152)), describe(menu->getBounds()));
}

TEST(EditorLayout, ReportsItsRectangleBeforeTheFirstOpen)
{
    EditorSession s;
    EditorRect* r = nullptr;
    // The rectangle is requested before any open, and a return of 1 means the request was
    // answered. Its 308 by 214 matches the frame size checked in the next test.
    EXPECT_EQ(1, s.dispatch(opEditorRect, 0, 0, &r));
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(0, r->top);
    EXPECT_EQ(0, r->left);
    EXPECT_EQ(214, r->bottom);
    EXPECT_EQ(308, r->right);
}

TEST(EditorLayout, BuildsEveryChildInOrderWithSyncOff)
{
    EditorSession s;
    s.setParam(kSync, 0.0f);
    s.open();
    expectFixedLayout(s);
    EXPECT_EQ(kFixedChildCount, s.frame()->childCount());
    EXPECT_EQ(308, s.frame()->getBounds().width());
    EXPECT_EQ(214, s.frame()->getBounds().height());
    ASSERT_NE(nullptr, s.frame()->getBackdrop());
    // The frame's backdrop must be the bitmap with resource id 1001.
    EXPECT_EQ(1001, s.frame()->getBackdrop()->resourceId());
}

TEST(EditorLayout, NoteMenuComesLastWhileSyncIsOn)
{
    EditorSession s;
    s.setParam(kSync, 1.0f);
    s.open();
    expectFixedLayout(s);
    expectNoteMenuLast(s);
}

TEST(EditorLayout, NoteMenuFollowsTheSyncSwitch)
{
    EditorSession s;
    s.setParam(kSync, 0.0f);
    s.open();
    PopupMenuControl* menu = s.editor->noteMenuControl();
    ASSERT_NE(nullptr, menu);
    // The editor builds the menu even with Sync off but leaves it out of the frame.
    EXPECT_FALSE(s.frame()->hasChild(menu));

    s.setParam(kSync, 1.0f);
    expectNoteMenuLast(s);
    EXPECT_EQ(menu, s.childAt(SlotNoteMenu));

    // A value of exactly 0.5 counts as off. The later test's sync > 0.5f check uses the same
    // threshold.
    s.setParam(kSync, 0.5f);   // exactly a half is off
    EXPECT_FALSE(s.frame()->hasChild(menu));
    EXPECT_EQ(kFixedChildCount, s.frame()->childCount());
    // When the menu leaves the frame the editor keeps the same object, and only one reference to
    // it remains.
    EXPECT_EQ(menu, s.editor->noteMenuControl());   // kept, not destroyed
    EXPECT_EQ(1, menu->refCount());

    s.setParam(kSync, 1.0f);
    // Setting Sync on while it is already on must not attach a second copy.
    s.setParam(kSync, 1.0f);   // added once only
    EXPECT_EQ(kFixedChildCount + 1, s.frame()->childCount());
}

TEST(EditorLayout, NoteMenuHoldsTheEighteenNoteValuesInThreeGroups)
{
    EditorSession s;
    s.open();
    PopupMenuControl* menu = s.editor->noteMenuControl();
    ASSERT_NE(nullptr, menu);
    // Twenty entries are 18 note names plus separators at indexes 6 and 13. That gives three
    // groups of six: 0 to 5, 7 to 12 and 14 to 19.
    ASSERT_EQ(20, menu->getEntryCount());
    int note = 0;
    for (int i = 0; i < 20; ++i) {
        char text[256] = {};
        ASSERT_TRUE(menu->getEntry(i, text));
        // Separators do not advance note, so kNoteNames is read in order from 0 to 17.
        if (i == 6 || i == 13) {
            EXPECT_STREQ("-", text) << i;
        } else {
            EXPECT_STREQ(kNoteNames[note], text) << i;
            ++note;
        }
    }
}

TEST(EditorLayout, OpenCloseOpenGivesTheSameLayout)
{
    // Once with Sync off at close (the editor destroys the menu it owns) and
    // once with Sync on (the frame destroys it); neither leaks nor double-frees.
    for (float sync : {0.0f, 1.0f}) {
        SCOPED_TRACE(sync);
        EditorSession s;
        s.setParam(kSync, sync);
        s.open();
        s.close();
        // After close, the frame and the editor's pointers to the menu and pad must all be cleared
        // before the second open.
        EXPECT_EQ(nullptr, s.frame());
        EXPECT_EQ(nullptr, s.editor->noteMenuControl());
        EXPECT_EQ(nullptr, s.editor->wavePadControl());
        s.open();
        expectFixedLayout(s);
        // With sync at 0.0 the frame holds only the fixed children; with 1.0 it also holds the
        // menu.
        EXPECT_EQ(sync > 0.5f ? kFixedChildCount + 1 : kFixedChildCount,
                  s.frame()->childCount());
        s.close();
    }
}

TEST(EditorLayout, TextFieldsAreWhiteOnDarkBlueInTheSmallFont)
{
    EditorSession s;
    s.open();
    for (int slot : {SlotPitchField, SlotDepthField, SlotSpeedField, SlotOutputField,
                     SlotMixField}) {
        SCOPED_TRACE(slot);
        TextField* f = s.child<TextField>(slot);
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(FontArial9, f->getFontId());
        EXPECT_TRUE(f->getFontColor().sameRgb(Color(255, 255, 255)));
        EXPECT_TRUE(f->getBackColor().sameRgb(Color(0, 15, 67)));
        EXPECT_TRUE(f->getFrameColor().sameRgb(Color(0, 15, 67)));
        EXPECT_EQ(AlignCenter, f->getAlignment());
    }
}

TEST(EditorLayout, CreditsCarryTheVersionLine)
{
    EditorSession s;
    s.open();
    CaptionedPictureOverlay* credits = s.child<CaptionedPictureOverlay>(SlotCredits);
    ASSERT_NE(nullptr, credits);
    EXPECT_STREQ("Version 1.0", credits->getCaption());
    EXPECT_TRUE(credits->getCaptionColor().sameRgb(Color(255, 255, 255)));
}

TEST(EditorLayout, ClosedEditorIgnoresParameterChanges)
{
    EditorSession s;
    // Clearing first means only requests made while the editor is closed are counted.
    s.editor->clearUpdateRequest();
    s.setParam(kPitch, 0.75f);
    EXPECT_FALSE(s.editor->updateRequested());   // not even an update request
    s.open();
    s.close();
    s.editor->clearUpdateRequest();
    s.setParam(kDepth, 0.25f);
    EXPECT_FALSE(s.editor->updateRequested());
    // Opening shows the values set while closed.
    s.open();
    // Values set while closed reach the knobs when the window is built, though no update was
    // requested at the time.
    EXPECT_FLOAT_EQ(0.75f, s.child<Control>(SlotPitchKnob)->getValue());
    EXPECT_FLOAT_EQ(0.25f, s.child<Control>(SlotDepthKnob)->getValue());
}

} // namespace
