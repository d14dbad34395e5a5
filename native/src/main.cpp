/*
 * Hands the whole run to start_program and returns its exit code.
 */
#include "lib/start_program.h"

int main() { return vell::start_program(); }
