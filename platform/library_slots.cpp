/*
 * Holds the one process-wide definition of the two shared slot indexes.
 */
#include "platform/library_slots.h"

namespace tlx::platform {

SlotIndex scalerStateSlot = kNoSlot;
SlotIndex coefSelectorSlot = kNoSlot;

}  // namespace tlx::platform
