// Every scalar kernel, for the engine's tables and the tests.
#pragma once

#include "kernels/scalar/alpha_mode.h"
#include "kernels/scalar/alpha_plane.h"
#include "kernels/scalar/bt601.h"
#include "kernels/scalar/copy_rows.h"
#include "kernels/scalar/packed422_planar.h"
#include "kernels/scalar/packed422_repack.h"
#include "kernels/scalar/packed422_rgb.h"
#include "kernels/scalar/planar_rgb.h"
#include "kernels/scalar/premultiplied.h"
#include "kernels/scalar/premultiply_rgb32.h"
#include "kernels/scalar/premultiply_uyvy_alpha.h"
