#pragma once

// The cores this process may run on (its affinity where the system tells
// it), at least 1: a process confined to a few of the machine's cores should
// not start a thread for each.
unsigned UsableCores();
