// TlxConvertRvo on host pictures (tlxconv_picture.h) over guarded blocks
// exactly as large as the picture builder lays them out, through views a
// host sets up (or writes raw), with hostile matrices and offsets now and
// then. The source, both views, both picture handles and the matrices are
// read-only during the call; the destination may change only in its samples.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/frame_cases.h"
#include "fuzz/host_pictures.h"
#include "fuzz/target_setup.h"

using namespace tlx::fuzz;

namespace {

// Doubles in a block of their own against a guard page, read-only during
// the call.
class GuardedDoubles {
public:
    GuardedDoubles(FuzzInput& in, size_t count)
        : block_(count * sizeof(double), 3, GuardSide::kAfter) {
        double* v = values();
        const bool nearIdentity = in.flag();
        for (size_t i = 0; i < count; ++i) {
            // Mostly an identity or zero entry, changed now and then.
            const double usual = nearIdentity && count == 16 && i % 5 == 0 ? 1.0 : 0.0;
            v[i] = in.byte() < 192 ? usual : in.real();
            noteCase("  [%zu] = %.17g", i, v[i]);
        }
        block_.setReadOnly(true);
    }
    ~GuardedDoubles() { block_.setReadOnly(false); }
    double* values() const { return reinterpret_cast<double*>(block_.data()); }

private:
    GuardedBlock block_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    clearCaseNotes();
    librarySwitches(in);
    const int32_t quality = in.pick<int32_t>({10000, 7501, 7500, 5000, 0, in.i32()});
    HostPicture source(in, in.u32());
    HostPicture destination(in, in.u32());
    if (source.skipped() || destination.skipped()) return 0;
    noteCase("source %s", source.describe());
    noteCase("destination %s", destination.describe());
    HostView sourceView(in, source.picture()), destinationView(in, destination.picture());
    noteCase("source view %s, destination view %s, quality %d", sourceView.describe(),
             destinationView.describe(), quality);

    std::unique_ptr<GuardedDoubles> matrix, offsets;
    if (in.oneIn(3)) noteCase("matrix:"), matrix = std::make_unique<GuardedDoubles>(in, 16);
    if (in.oneIn(4)) noteCase("offsets:"), offsets = std::make_unique<GuardedDoubles>(in, 8);
    const auto* m = matrix ? reinterpret_cast<const double(*)[4]>(matrix->values()) : nullptr;
    const auto* o = offsets ? reinterpret_cast<const double(*)[4]>(offsets->values()) : nullptr;
    const uint8_t nulls = in.byte();
    const PictureView* sv = nulls == 254 ? nullptr : sourceView.view();
    const PictureView* dv = nulls == 255 ? nullptr : destinationView.view();

    source.snapshot();
    destination.snapshot();
    destination.allowPixels();
    source.setReadOnly(true);
    sourceView.setReadOnly(true);
    destinationView.setReadOnly(true);
    const int32_t r = TlxConvertRvo(sv, dv, m, o, quality);
    sourceView.setReadOnly(false);
    destinationView.setReadOnly(false);
    source.setReadOnly(false);
    noteCase("TlxConvertRvo -> %d", r);
    destination.check("TlxConvertRvo");
    if ((sv == nullptr || dv == nullptr) && r != E_POINTER)
        fail("TlxConvertRvo answered %d for a null view", r);
    return 0;
}
