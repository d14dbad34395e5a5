/*
 * Checks a table of accelerator strings against the GTK form: CmdOrCtrl and Ctrl both give
 * Control, N becomes n, a comma or plus becomes its key name, and Hyper+N gives an empty string.
 */
#include <gtest/gtest.h>

#include "shell/gtk/gtk_parts.h"

namespace {

TEST(Accelerator, TakesTheGtkForm) {
    struct Case {
        const char* given;
        const char* gtk;
    };
    for (Case c : {Case{"CmdOrCtrl+Shift+N", "<Control><Shift>n"}, Case{"CmdOrCtrl+,", "<Control>comma"},
                   Case{"CmdOrCtrl+N", "<Control>n"}, Case{"CmdOrCtrl+Shift+R", "<Control><Shift>r"},
                   Case{"Ctrl++", "<Control>plus"}, Case{"Alt+F4", "<Alt>F4"}, Case{"Escape", "Escape"},
                   Case{"Hyper+N", ""}})
        EXPECT_EQ(shell::gtk::accelerator_in_gtk_form(c.given), c.gtk) << c.given;
}

}  // namespace
