#include "graphics/QaGraph.h"

TMappingMethod DefaultMappingMethod = mmHistogram;
