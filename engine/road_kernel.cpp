/*
 * Hands the fields of one KernelArgs to the kernel a RoadKernel holds. The tag set by the
 * constructor decides both which union member is read and which argument list is built, so the two
 * cannot disagree as long as each case here names the member its constructor filled. Fields a form
 * does not use are ignored, which lets callers fill one struct for every form. Nothing is checked
 * on the way: planes, pitches and counts must already suit the kernel.
 */
#include "engine/road_kernel.h"

#include "engine/kernel_coefs.h"

namespace tlx {

// There is no default case, so a form added to the enum without a case here would run off the end
// and silently call nothing. Source and destination may be the same plane, as premultiplyInPlace
// passes them.
void RoadKernel::operator()(const KernelArgs& a) const {
    // Read for every form, used by those with trailing bytes; bytes left unset arrive as 0.
    // One-byte forms drop b1, so a second byte reaches only kP2 and kPK2.
    const uint8_t b0 = a.bytes[0], b1 = a.bytes[1];
    switch (form_) {
    case KernelForm::kNone: return;
    case KernelForm::kP: return fn_.p(a.src, a.dst, a.width, a.lines, a.srcPitch, a.dstPitch);
    case KernelForm::kP1: return fn_.p1(a.src, a.dst, a.width, a.lines, a.srcPitch, a.dstPitch, b0);
    case KernelForm::kP2:
        return fn_.p2(a.src, a.dst, a.width, a.lines, a.srcPitch, a.dstPitch, b0, b1);
    case KernelForm::kPM:
        return fn_.pm(a.src, a.dst, a.width, a.lines, a.srcPitch, a.dstPitch, a.matrix, a.offsets);
    case KernelForm::kP1M:
        return fn_.p1m(a.src, a.dst, a.width, a.lines, a.srcPitch, a.dstPitch, b0, a.matrix,
                       a.offsets);
    case KernelForm::kPStatus:
        // The status only says whether the width suited the kernel; roads that
        // read it call runForStatus.
        (void)fn_.pStatus(a.src, a.dst, a.width, a.lines, a.srcPitch, a.dstPitch);
        return;
    // The closing zero is fixed here; no field of KernelArgs feeds it.
    case KernelForm::kPFormats:
        return fn_.pFormats(a.src, a.dst, a.width, a.lines, a.srcPitch, a.dstPitch, a.srcFormat,
                            a.dstFormat, 0);
    case KernelForm::kPModeM:
        return fn_.pModeM(a.src, a.dst, a.width, a.lines, a.srcPitch, a.dstPitch, a.srcFormat,
                          a.alphaMode, a.matrix, a.offsets);
    // The value comes from a.fill, not from the trailing bytes, and no source field is read.
    case KernelForm::kFill: return fn_.fill(a.dst, a.width, a.lines, a.dstPitch, a.fill);
    // The planar side goes through the plane and pitch arrays, so a.dst and a.dstPitch are not
    // read.
    case KernelForm::kPD:
        return fn_.pd(a.src, a.dstPlanes, a.width, a.lines, a.srcPitch, a.dstPitches);
    case KernelForm::kPD1:
        return fn_.pd1(a.src, a.dstPlanes, a.width, a.lines, a.srcPitch, a.dstPitches, b0);
    case KernelForm::kPDM:
        return fn_.pdm(a.src, a.dstPlanes, a.width, a.lines, a.srcPitch, a.dstPitches, a.matrix,
                       a.offsets);
    case KernelForm::kPS:
        return fn_.ps(a.srcPlanes, a.dst, a.width, a.lines, a.srcPitches, a.dstPitch);
    case KernelForm::kPS1:
        return fn_.ps1(a.srcPlanes, a.dst, a.width, a.lines, a.srcPitches, a.dstPitch, b0);
    case KernelForm::kPSM:
        return fn_.psm(a.srcPlanes, a.dst, a.width, a.lines, a.srcPitches, a.dstPitch, a.matrix,
                       a.offsets);
    case KernelForm::kAD:
        return fn_.ad(a.src, a.dst, a.dstAlpha, a.width, a.lines, a.srcPitch, a.dstPitch,
                      a.dstAlphaPitch);
    case KernelForm::kAD1:
        return fn_.ad1(a.src, a.dst, a.dstAlpha, a.width, a.lines, a.srcPitch, a.dstPitch,
                       a.dstAlphaPitch, b0);
    case KernelForm::kADM:
        return fn_.adm(a.src, a.dst, a.dstAlpha, a.width, a.lines, a.srcPitch, a.dstPitch,
                       a.dstAlphaPitch, a.matrix, a.offsets);
    // Pitches follow the order of their planes, which puts srcAlphaPitch before dstPitch here but
    // dstAlphaPitch last in the AD forms. All are int32_t, so a swapped pair would still compile.
    case KernelForm::kAS:
        return fn_.as(a.src, a.srcAlpha, a.dst, a.width, a.lines, a.srcPitch, a.srcAlphaPitch,
                      a.dstPitch);
    case KernelForm::kAS1:
        return fn_.as1(a.src, a.srcAlpha, a.dst, a.width, a.lines, a.srcPitch, a.srcAlphaPitch,
                       a.dstPitch, b0);
    case KernelForm::kASM:
        return fn_.asm_(a.src, a.srcAlpha, a.dst, a.width, a.lines, a.srcPitch, a.srcAlphaPitch,
                        a.dstPitch, a.matrix, a.offsets);
    case KernelForm::kAA:
        return fn_.aa(a.src, a.srcAlpha, a.dst, a.dstAlpha, a.width, a.lines, a.srcPitch,
                      a.srcAlphaPitch, a.dstPitch, a.dstAlphaPitch);
    case KernelForm::kAA1:
        return fn_.aa1(a.src, a.srcAlpha, a.dst, a.dstAlpha, a.width, a.lines, a.srcPitch,
                       a.srcAlphaPitch, a.dstPitch, a.dstAlphaPitch, b0);
    // The K forms dereference coefs, so it must not be null for them, though it may be for the
    // others.
    case KernelForm::kPK:
        return fn_.pk(a.src, a.dst, a.width, a.lines, a.srcPitch, a.dstPitch, *a.coefs);
    case KernelForm::kPK1:
        return fn_.pk1(a.src, a.dst, a.width, a.lines, a.srcPitch, a.dstPitch, *a.coefs, b0);
    case KernelForm::kPK2:
        return fn_.pk2(a.src, a.dst, a.width, a.lines, a.srcPitch, a.dstPitch, *a.coefs, b0, b1);
    case KernelForm::kPDK1:
        return fn_.pdk1(a.src, a.dstPlanes, a.width, a.lines, a.srcPitch, a.dstPitches, *a.coefs,
                        b0);
    case KernelForm::kPSK1:
        return fn_.psk1(a.srcPlanes, a.dst, a.width, a.lines, a.srcPitches, a.dstPitch, *a.coefs,
                        b0);
    case KernelForm::kASK1:
        return fn_.ask1(a.src, a.srcAlpha, a.dst, a.width, a.lines, a.srcPitch, a.srcAlphaPitch,
                        a.dstPitch, *a.coefs, b0);
    case KernelForm::kADK1:
        return fn_.adk1(a.src, a.dst, a.dstAlpha, a.width, a.lines, a.srcPitch, a.dstPitch,
                        a.dstAlphaPitch, *a.coefs, b0);
    }
}

// Tests the form itself because operator() discards the status.
int32_t RoadKernel::runForStatus(const KernelArgs& a) const {
    if (form_ == KernelForm::kPStatus)
        return fn_.pStatus(a.src, a.dst, a.width, a.lines, a.srcPitch, a.dstPitch);
    (*this)(a);
    // An empty RoadKernel also ends here, so 0 does not prove that a kernel ran; present() tells
    // that.
    return 0;
}

}  // namespace tlx
