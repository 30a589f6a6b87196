/*
 * Maps each slot operation straight onto a pthread key, with the key itself as the index, so no
 * table or lock is kept here.
 */
#include "platform/thread_slots.h"

#include <pthread.h>

namespace tlx::platform {

// Keys are cast to SlotIndex and back, so a wider key would lose bits and name another slot.
static_assert(sizeof(pthread_key_t) <= sizeof(SlotIndex), "a key fits a slot index");

SlotIndex slotAlloc(SlotDestructor onThreadExit) {
    pthread_key_t key;
    if (pthread_key_create(&key, onThreadExit) != 0) return kNoSlot;
    if (static_cast<SlotIndex>(key) == kNoSlot) {  // never hand out the no-slot value
        pthread_key_delete(key);
        return kNoSlot;
    }
    return static_cast<SlotIndex>(key);
}

bool slotFree(SlotIndex slot) {
    if (slot == kNoSlot) return false;
    return pthread_key_delete(static_cast<pthread_key_t>(slot)) == 0;
}

void* slotGet(SlotIndex slot) {
    if (slot == kNoSlot) return nullptr;
    return pthread_getspecific(static_cast<pthread_key_t>(slot));
}

bool slotSet(SlotIndex slot, void* value) {
    if (slot == kNoSlot) return false;
    return pthread_setspecific(static_cast<pthread_key_t>(slot), value) == 0;
}

}  // namespace tlx::platform
