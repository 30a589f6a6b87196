// A stand-in for the companion scaler library that counts its calls, so
// tests can see what the scaler bridge does. Built twice: complete, and
// (FAKE_MORFA_PARTIAL) without MorfaInit and MorfaDo.
#pragma once

#include <stdint.h>

#include "morfa/vltrMorfa.h"

extern "C" {

struct FakeMorfaCounts {
    int32_t creates;
    int32_t inits;
    int32_t dos;
    int32_t closes;
    int32_t badCloses;  // unknown or already closed instances
};

typedef FakeMorfaCounts (*FakeMorfaCountsFn)(void);
// Closes seen for one instance.
typedef int32_t (*FakeMorfaClosesOfFn)(MorfaHandle instance);
// What MorfaInit and MorfaDo answer from now on (0 at load).
typedef void (*FakeMorfaSetResultsFn)(int32_t initResult, int32_t doResult);

}  // extern "C"
