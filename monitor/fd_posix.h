// The descriptor's owner lives in support/, where the program's own files are opened too.
#pragma once

#include "support/fd_posix.h"
