#include "controls/TextField.h"

#include "controls/ValueListener.h"
#include "toolkit/Canvas.h"
#include "toolkit/Frame.h"
#include "toolkit/Platform.h"
#include "toolkit/WindowCanvas.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace {

// Copies at most 255 characters and always terminates.
void copyText(char* to, const char* from)
{
    std::strncpy(to, from, 255);
    to[255] = 0;
}

}  // namespace

TextField::TextField(const Rect& bounds, ValueListener* listener, int tag, const char* text,
                     Bitmap* background, int style)
    : ValueDisplay(bounds, background, style),
      editWindow(nullptr),
      lastClickTick(-1),
      doubleClickTime(250),
      textFormatter(nullptr),
      textFormatterWithData(nullptr)
{
    this->listener = listener;
    this->tag = tag;
    this->text[0] = 0;
    if (text)
        copyText(this->text, text);
    const uint32_t systemTime = platform::doubleClickTime();
    if (systemTime > 250)
        doubleClickTime = systemTime > INT32_MAX ? INT32_MAX : static_cast<int32_t>(systemTime);
}

TextField::~TextField()
{
    // The frame ends a running edit before it releases its children; this
    // only covers a field destroyed some other way. The listener is not told:
    // closing a box tells its owner nothing.
    if (editWindow)
        editWindow->close();
    editWindow = nullptr;
}

void TextField::paint(Canvas* canvas)
{
    char shown[256];
    if (textFormatterWithData) {
        shown[0] = 0;
        textFormatterWithData(text, shown, userData);
    } else if (textFormatter) {
        shown[0] = 0;
        textFormatter(text, shown);
    } else {
        std::strcpy(shown, text);
    }
    paintText(canvas, shown, nullptr);
}

void TextField::onButtonDown(Canvas* canvas, const Point&)
{
    if (!acceptsMouse() || !canvas || !ownerFrame)
        return;
    if (!(canvas->readButtonState() & MouseLeft))
        return;
    if (ownerFrame->getFocusChild() == this)
        return;
    if ((style & EditOnDoubleClick) && !isSecondClick())
        return;
    ownerFrame->setFocusChild(this);
    focusGained(canvas);
}

bool TextField::isSecondClick()
{
    const int32_t now = ownerFrame ? static_cast<int32_t>(ownerFrame->ticks()) : 0;
    // Widened so that a tick count near the top of the range cannot overflow.
    if (lastClickTick > 0 &&
        static_cast<int64_t>(now) < static_cast<int64_t>(lastClickTick) + doubleClickTime) {
        lastClickTick = 0;   // the next click starts a new pair
        return true;
    }
    lastClickTick = now;
    return false;
}

void TextField::focusGained(Canvas* canvas)
{
    if (!ownerFrame || !ownerFrame->window())
        return;

    int32_t x = bounds.left;
    int32_t y = bounds.top;
    if (canvas) {
        x += canvas->offset.x;
        y += canvas->offset.y;
    }
    // One more than the width and height: the box also covers the right
    // column and the bottom row, which belong to the field in hit tests.
    const Rect area(x, y, x + bounds.width() + 1, y + bounds.height() + 1);
    // The box's font is the table entry at its own size and normal weight:
    // fontStyle is not applied while typing.
    const FontId font = (fontId < 0 || fontId >= kFontCount) ? FontBold12 : fontId;
    editWindow = EditBox::open(ownerFrame, area, text, font, alignment, this);
    if (!editWindow)
        return;
    editWindow->selectAll();
    editWindow->takeFocus();
}

EditBox* TextField::editBox() { return editWindow; }

void TextField::editBoxColors(Color& textColor, Color& back)
{
    textColor = fontColor;
    back = backColor;
}

void TextField::editBoxDone(EditBox*) { focusLost(nullptr); }

void TextField::focusLost(Canvas* canvas)
{
    if (!editWindow || !ownerFrame)
        return;
    // Another widget took the focus over directly: not our edit to end. The
    // frame may clear its focus child before telling us, so null counts as
    // ours.
    Widget* focus = ownerFrame->getFocusChild();
    if (focus && focus != this)
        return;
    // From here on the edit is ending: the frame's own focusLost call below
    // returns at the guard above.
    EditBox* box = editWindow;
    editWindow = nullptr;
    if (focus == this)
        ownerFrame->setFocusChild(nullptr);

    char oldText[256];
    std::memcpy(oldText, text, sizeof text);
    box->readText(text, sizeof text);
    box->close();

    Canvas* drawing = canvas;
    std::optional<WindowCanvas> temporary;
    if (!drawing && ownerFrame->window()) {
        temporary.emplace(ownerFrame);
        drawing = temporary->get();
        if (drawing && container) {
            const Rect& outer = container->getBounds();
            drawing->offset = Point(outer.left, outer.top);
        }
    }
    if (std::strcmp(text, oldText) != 0)
        notifyListener(drawing);
    temporary.reset();

    Widget* told = container ? container : ownerFrame;
    told->onNotice(this, "LooseFocus");
}

void TextField::setText(const char* newText)
{
    if (!newText)
        return;
    char clipped[256];
    copyText(clipped, newText);
    if (std::strcmp(clipped, text) == 0)
        return;
    std::memcpy(text, clipped, sizeof text);
    markRepaint(true);
}

void TextField::getText(char* out)
{
    if (out)
        std::strcpy(out, text);
}

void TextField::setTextFormatterWithData(TextFormatterWithData formatter, void* data)
{
    textFormatterWithData = formatter;
    userData = data;
}

void TextField::setTextFormatter(TextFormatter formatter) { textFormatter = formatter; }
