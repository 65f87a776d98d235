// BPMNConstants.h - the codes as the conversion classes take them.
#pragma once

#include "util/BPMNElementTypes.h"

struct BPMNConstants : BPMNElementTypes {};
