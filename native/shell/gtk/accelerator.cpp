/*
 * Translates a shortcut written like "CmdOrCtrl+Shift+P" into GTK's form, here
 * "<Control><Shift>p". The key is split off first, then the remaining parts are mapped from left
 * to right through the modifier table.
 */
#include <map>

#include "gtk_parts.h"

namespace shell::gtk {

namespace {
std::string lower(std::string text) {
    // The cast matters: tolower is undefined for negative char values.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Looked up by lowered name. The Cmd spellings give Control, not Super.
const std::map<std::string, std::string> modifiers{
    {"cmdorctrl", "<Control>"}, {"commandorcontrol", "<Control>"}, {"ctrl", "<Control>"}, {"control", "<Control>"},
    {"cmd", "<Control>"},       {"command", "<Control>"},          {"shift", "<Shift>"},  {"alt", "<Alt>"},
    {"option", "<Alt>"},        {"super", "<Super>"},              {"meta", "<Super>"}};

const std::map<std::string, std::string> keys{
    {",", "comma"},   {".", "period"}, {"/", "slash"},       {";", "semicolon"}, {"=", "equal"},
    {"-", "minus"},   {"plus", "plus"}, {"space", "space"},  {"escape", "Escape"}, {"esc", "Escape"},
    {"enter", "Return"}, {"tab", "Tab"}, {"backspace", "BackSpace"}, {"delete", "Delete"}};

std::string key_name(const std::string& key) {
    std::string lowered = lower(key);
    if (keys.contains(lowered)) return keys.at(lowered);
    // "f5" becomes "F5", while a lone "f" stays a letter. Other unlisted names pass through
    // lowered and unchecked.
    if (lowered.size() > 1 && lowered[0] == 'f') return "F" + lowered.substr(1);  // F1 … F24
    return lowered;
}
}  // namespace

// The key is the last part; "+" may itself be the key ("CmdOrCtrl++"). An unknown modifier
// gives no accelerator at all rather than a different one.
std::string accelerator_in_gtk_form(const std::string& accelerator) {
    std::string rest = accelerator, key;
    // "CmdOrCtrl++" leaves "CmdOrCtrl" as the rest and yields "<Control>plus"; splitting at the
    // last plus would leave an empty key.
    if (rest.ends_with("++")) {
        key = "plus";
        rest.resize(rest.size() - 2);
    } else {
        std::size_t last = rest.rfind('+');
        key = key_name(last == std::string::npos ? rest : rest.substr(last + 1));
        rest = last == std::string::npos ? "" : rest.substr(0, last);
    }
    std::string result;
    std::size_t start = 0;
    while (start < rest.size()) {
        std::size_t plus = rest.find('+', start);
        std::string part = lower(rest.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
        if (!modifiers.contains(part)) return "";
        result += modifiers.at(part);
        // No further plus means this was the last modifier.
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    return result + key;
}

}  // namespace shell::gtk
