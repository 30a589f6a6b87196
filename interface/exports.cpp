// Placeholder bodies of the exports until their modules land.
#include "tlxconv.h"

extern "C" {
// Parameters are unnamed because nothing reads them: the stubs returning E_NOTIMPL leave
// descriptors and output buffers untouched, and a null pointer gets the same answer.
int32_t TlxConvert(FrameDesc*, FrameDesc*, int32_t) { return E_NOTIMPL; }
int32_t TlxFrameSize(FrameDesc*, uint32_t*) { return E_NOTIMPL; }
int32_t TlxFillFrame(FrameDesc*, int32_t, int32_t, int32_t) { return E_NOTIMPL; }
int32_t TlxCropFrame(FrameDesc*, int32_t, int32_t, int32_t, int32_t) { return E_NOTIMPL; }
int32_t TlxSwitchCSCoef(int32_t) { return E_NOTIMPL; }
int32_t Tlx_RGB_YUV(uint8_t*, uint8_t*, uint8_t*) { return E_NOTIMPL; }
int32_t Tlx_YUV_RGB(uint8_t*, uint8_t*, uint8_t*) { return E_NOTIMPL; }
int32_t Tlx_ReadCoef_RGBYUV(double*) { return E_NOTIMPL; }
int32_t Tlx_ReadCoef_YUVRGB(double*) { return E_NOTIMPL; }
// Reports success because these bodies hold no state to prepare.
int32_t TlxInitialize(void) { return 0; }
// Answers E_FAIL, not the E_NOTIMPL of the stubs above.
int32_t TlxGetECS(void) { return E_FAIL; }
int32_t TlxSwitchECS(void) { return E_FAIL; }
}
