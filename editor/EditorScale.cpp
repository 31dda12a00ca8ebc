/*
 * Keeps the four sources of an editor's scale and picks among them through scalechoice. The saved
 * default is read from the user settings file and written back from the size menu. current asks
 * scalechoice at most twice, the second time with the system's scale added. runMenu builds the
 * Auto entry, one entry per offered size and the save command, tracks the menu, then updates
 * chosen, chosenAuto and saved from the answer.
 */
#include "editor/EditorScale.h"

#include "toolkit/PopupMenu.h"
#include "toolkit/Scale.h"
#include "toolkit/ScaleChoice.h"
#include "toolkit/SystemScale.h"
#include "toolkit/UserSettings.h"

#include <cstdio>

namespace {

// The folder of the settings file: ~/.config/gyre, %APPDATA%\Gyre.
const char kApplication[] = "Gyre";

// The menu's commands; a size's command is the size itself.
constexpr int32_t kCommandAuto = 1;
constexpr int32_t kCommandSave = 2;

}  // namespace

const char EditorScale::kAutoCaption[] = "&Auto";
const char EditorScale::kSaveCaption[] = "&Use this size for new editors";

void EditorScale::sizeCaption(int32_t percent, char* text, size_t capacity)
{
    std::snprintf(text, capacity, "%d%%", static_cast<int>(percent));
}

void EditorScale::readSavedDefault()
{
    // One line; anything longer is not a file we wrote, and means Auto.
    char text[32];
    const int32_t length = usersettings::read(kApplication, text, sizeof text);
    // A missing, empty or unreadable setting gives a length of 0 or less, and so 0, which counts
    // as Auto.
    saved = length > 0 ? scalechoice::parseSetting(text, static_cast<size_t>(length)) : 0;
}

void EditorScale::choose(int32_t percent)
{
    // A size that is not offered, 0 included, becomes Auto rather than being kept.
    chosen = scalechoice::isOffered(percent) ? percent : 0;
    chosenAuto = chosen == 0;
}

int32_t EditorScale::current(NativeWindow* window) const
{
    ScaleSources sources;
    sources.chosen = chosen;
    sources.chosenAuto = chosenAuto;
    sources.saved = saved;
    sources.host = hostScale;
    // Asked only when nothing before it decides: reading it may mean a trip
    // to the display.
    if (scalechoice::choose(sources) == 100 && followsSystem())
        sources.system = platform::systemScale(window);
    return scalechoice::choose(sources);
}

bool EditorScale::followsSystem() const
{
    // The system decides only when no offered size is chosen, when the instance is on Auto or the
    // saved size is not offered, and when the host gave no offered size.
    return !scalechoice::isOffered(chosen) && (chosenAuto || !scalechoice::isOffered(saved)) &&
           !scalechoice::isOffered(hostScale);
}

EditorScale::MenuAnswer EditorScale::runMenu(Frame* frame, const Point& screen, ButtonState button,
                                             int32_t shown)
{
    MenuAnswer answer;
    PopupMenu* menu = PopupMenu::create();
    if (!menu)
        return answer;
    // Auto is checked by the same test followsSystem makes, minus the host part.
    const bool automatic = !scalechoice::isOffered(chosen) &&
                           (chosenAuto || !scalechoice::isOffered(saved));
    bool built = menu->addItem(kAutoCaption, kCommandAuto, automatic ? MenuItemChecked : 0) &&
                 menu->addSeparator();
    for (int32_t size : scale::kOffered) {
        char caption[8];
        sizeCaption(size, caption, sizeof caption);
        built = built && menu->addItem(caption, size, size == shown ? MenuItemChecked : 0);
    }
    built = built && menu->addSeparator() &&
            menu->addItem(kSaveCaption, kCommandSave, 0);
    // If any item could not be added, the menu is not shown and -1 falls through every case below,
    // so nothing changes. The menu is destroyed either way.
    const int32_t command = built ? menu->track(frame, screen, button) : -1;
    menu->destroy();

    if (command == kCommandAuto) {
        // automatic already implies that chosen is not offered, so this reports a change only when
        // the editor was not on Auto before.
        answer.changed = !automatic || scalechoice::isOffered(chosen);
        chosen = 0;
        chosenAuto = true;
    } else if (scalechoice::isOffered(command)) {
        answer.changed = command != chosen;
        chosen = command;
        chosenAuto = false;
    } else if (command == kCommandSave) {
        // This editor's setting, a size or Auto, becomes what new editors
        // open with.
        const int32_t setting = scalechoice::isOffered(chosen) ? chosen
                                : automatic                    ? 0
                                                               : saved;
        char text[32];
        // answer.saved is true only when the text was both formatted and written, and the saved
        // default held in memory follows only a successful write.
        const size_t length = scalechoice::formatSetting(setting, text, sizeof text);
        answer.saved = length > 0 &&
                       usersettings::write(kApplication, text, static_cast<int32_t>(length));
        if (answer.saved)
            saved = setting;
    }
    return answer;
}
