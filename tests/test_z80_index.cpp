#include <gtest/gtest.h>

#include "z80_fixture.h"
