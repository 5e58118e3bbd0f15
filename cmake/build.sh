#!/usr/bin/env bash
# Sourced by run.sh and test.sh: installs the Debian packages the build and the tests need (only
# those that are missing; root or sudo the first time) and builds one tree.
qv_packages=(
  cmake g++ make clang-16 libclang-rt-16-dev
  g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
  googletest nlohmann-json3-dev zlib1g-dev libz-mingw-w64-dev
  wine wine64 xvfb openbox xdotool x11-utils imagemagick fonts-wqy-microhei procps
)

qv_install_deps() {
  local missing=() p
  for p in "${qv_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  if ! { $sudo apt-get update -q >/dev/null &&
         DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}" >/dev/null; }; then
    echo "error: could not install the packages: ${missing[*]}" >&2
    return 1
  fi
}

# qv_build TREE TARGET [CMAKE_OPTION...]: configures and builds TARGET in build/TREE with two jobs,
# the output in build/TREE-build.log; a failure shows the log's end and names the tree.
qv_build() {
  local tree=$1 target=$2
  shift 2
  mkdir -p build
  if ! cmake -S . -B "build/$tree" "$@" >"build/$tree-build.log" 2>&1 ||
     ! cmake --build "build/$tree" -j2 --target "$target" >>"build/$tree-build.log" 2>&1; then
    tail -40 "build/$tree-build.log"
    echo "error: building build/$tree failed" >&2
    return 1
  fi
}
