#pragma once

namespace vell {

// The program's main function: runs the application and answers the process exit code. A
// fatal start-up failure writes its text to the error stream and answers 101.
int start_program();

}  // namespace vell
