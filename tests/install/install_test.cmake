# Installs the build into a fresh prefix and builds and runs a small host
# against it twice: found as a CMake package, and through pkg-config.
#   -DBUILD_DIR=  the configured and built tree     -DWORK_DIR=  scratch folder (emptied)
#   -DHOST_DIR=   tests/install/host                -DLIBDIR=    library folder under the prefix
#   -DCXX=        the C++ compiler                  -DHOST_FLAGS= the host's compiler flags
#   -DGENERATOR=  CMake generator for the host      -DVERSION= -DSOVERSION=
cmake_minimum_required(VERSION 3.25)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
set(libdir "${prefix}/${LIBDIR}")
set(soname "libtlxconv.so.${SOVERSION}")
run("cmake --install" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")

foreach(file IN ITEMS ${LIBDIR}/libtlxconv.so ${LIBDIR}/${soname} ${LIBDIR}/libtlxconv.so.${VERSION}
                      ${LIBDIR}/vltrMorfa.so ${LIBDIR}/pkgconfig/tlxconv.pc
                      ${LIBDIR}/cmake/tlxconv/tlxconvConfig.cmake
                      include/tlxconv.h include/tlxconv_picture.h
                      include/tlxconv_picture/pixel_buffers.h include/tlxconv_picture/plane_lists.h
                      include/tlxconv_picture/layout_planner.h
                      include/tlxconv_picture/construction.h include/tlxconv_picture/views.h
                      bin/tlxconvert)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
foreach(link IN ITEMS libtlxconv.so ${soname})
  if(NOT IS_SYMLINK "${libdir}/${link}")
    message(FATAL_ERROR "${link} is not a link to the versioned library")
  endif()
endforeach()
run("readelf" readelf -d "${libdir}/libtlxconv.so.${VERSION}")
if(NOT run_output MATCHES "Library soname: \\[${soname}\\]")
  message(FATAL_ERROR "the installed library's soname is not ${soname}:\n${run_output}")
endif()

# The host as a CMake project: find_package(tlxconv), target tlxconv::tlxconv.
separate_arguments(host_flags UNIX_COMMAND "${HOST_FLAGS}")
run("host configure (find_package)" "${CMAKE_COMMAND}" -S "${HOST_DIR}" -B "${WORK_DIR}/cmake-host"
    -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${HOST_FLAGS}"
    "-DCMAKE_PREFIX_PATH=${prefix}" -DCMAKE_BUILD_TYPE=Release)
run("host build (find_package)" "${CMAKE_COMMAND}" --build "${WORK_DIR}/cmake-host")
run("host run (find_package)" "${WORK_DIR}/cmake-host/host" "${libdir}" "${soname}")

# The host through pkg-config, which sees only the installed tlxconv.pc.
set(pkg_config "${CMAKE_COMMAND}" -E env "PKG_CONFIG_LIBDIR=${libdir}/pkgconfig"
    "PKG_CONFIG_PATH=" pkg-config)
run("pkg-config --modversion" ${pkg_config} --modversion tlxconv)
string(STRIP "${run_output}" version)
if(NOT version STREQUAL VERSION)
  message(FATAL_ERROR "pkg-config reports version ${version}, not ${VERSION}")
endif()
run("pkg-config --cflags --libs" ${pkg_config} --cflags --libs tlxconv)
separate_arguments(pc_flags UNIX_COMMAND "${run_output}")
run("host build (pkg-config)" "${CXX}" ${host_flags} -std=c++17 "${HOST_DIR}/host.cpp" ${pc_flags}
    "-Wl,-rpath,${libdir}" -o "${WORK_DIR}/pc-host")
run("host run (pkg-config)" "${WORK_DIR}/pc-host" "${libdir}" "${soname}")

# The installed tool finds its library from its own folder.
run("installed tlxconvert" "${prefix}/bin/tlxconvert" --demo "${WORK_DIR}/bars.ppm")
message(STATUS "installed tree ok: ${prefix}")
