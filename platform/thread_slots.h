// Per-thread slots: the library's stand-in for the platform's thread-local
// storage indexes. A slot is a pthread key; a slot whose owner gave a
// destructor has it run for each thread that exits with a non-null value
// (the thread-detach notification).
#pragma once

#include <cstdint>

namespace tlx::platform {

using SlotIndex = uint32_t;
inline constexpr SlotIndex kNoSlot = 0xFFFFFFFFu;  // what a failed allocation stores

using SlotDestructor = void (*)(void* value);

// A new slot, or kNoSlot when the system has none left.
SlotIndex slotAlloc(SlotDestructor onThreadExit);
// Frees the slot; destructors no longer run for it. False for kNoSlot.
bool slotFree(SlotIndex slot);
// The calling thread's value; null for kNoSlot or a thread that set none.
void* slotGet(SlotIndex slot);
// Stores the calling thread's value. False when the slot cannot hold it.
bool slotSet(SlotIndex slot, void* value);

}  // namespace tlx::platform
