// The entry of GyreUI.so: the UI descriptor a host finds through
// lv2ui_descriptor, and the plain functions in it, each of which calls one
// operation of Lv2EditorUi.
#include "lv2/PortTable.h"
#include "lv2ui/Lv2EditorUi.h"

#include <cstring>

#include <lv2/ui/ui.h>

namespace {

// [UI thread]
LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    return Lv2EditorUi::create(pluginUri, write, controller, widget, features);
}

// [UI thread]
void cleanup(LV2UI_Handle ui) { static_cast<Lv2EditorUi*>(ui)->close(); }

// [UI thread]
void portEvent(LV2UI_Handle ui, uint32_t port, uint32_t bufferSize, uint32_t format,
               const void* buffer)
{
    static_cast<Lv2EditorUi*>(ui)->portEvent(port, bufferSize, format, buffer);
}

// [UI thread]
int idle(LV2UI_Handle ui) { return static_cast<Lv2EditorUi*>(ui)->idle(); }

const LV2UI_Idle_Interface kIdleInterface = {idle};

// [UI thread] The UI reports no option of its own.
uint32_t getOptions(LV2_Handle, LV2_Options_Option*) { return LV2_OPTIONS_ERR_BAD_KEY; }

// [UI thread]
uint32_t setOptions(LV2_Handle ui, const LV2_Options_Option* options)
{
    return static_cast<Lv2EditorUi*>(ui)->setOptions(options);
}

const LV2_Options_Interface kOptionsInterface = {getOptions, setOptions};

// [any thread]
const void* extensionData(const char* uri)
{
    if (uri && std::strcmp(uri, LV2_UI__idleInterface) == 0)
        return &kIdleInterface;
    if (uri && std::strcmp(uri, LV2_OPTIONS__interface) == 0)
        return &kOptionsInterface;
    return nullptr;
}

const LV2UI_Descriptor kDescriptor = {
    kUiUri, instantiate, cleanup, portEvent, extensionData,
};

} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    return index == 0 ? &kDescriptor : nullptr;
}
