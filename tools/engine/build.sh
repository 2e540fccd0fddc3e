#!/usr/bin/env bash
# Builds Tesseract and Leptonica from checksummed sources into one static library.
#
# Usage: build.sh DESTINATION [ARCHIVE_FOLDER]
#
# DESTINATION receives libengine.a and include/. The work is done once for each combination of this script,
# the patches and the compiler, and is kept in the user's cache folder for all checkouts and presets. The
# source archives are taken from ARCHIVE_FOLDER when it is given, else from the machine's Debian mirror.
set -euo pipefail

readonly tesseract_archive=tesseract_5.5.0.orig.tar.gz
readonly leptonica_archive=leptonlib_1.84.1.orig.tar.gz
readonly checksums="\
f2fb34ca035b6d087a42875a35a7a5c4155fa9979c6132365b1e5a28ebc3fc11  $tesseract_archive
2b3e1254b1cca381e77c819b59ca99774ff43530209b9aeb511e1d46588a64f6  $leptonica_archive"

# No -march: the engine picks its SIMD code at run time, and the module must run on other machines.
readonly flags="-O3 -fPIC -flto -fvisibility=hidden -fno-semantic-interposition -ffunction-sections -fdata-sections"

here=$(cd "$(dirname "$0")" && pwd)
destination=$1
cache=${XDG_CACHE_HOME:-$HOME/.cache}/vexa-ocr
archives=${2:-$cache/archives}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
key=$({ cat "$here/build.sh" "$here"/patches/*.patch; g++ --version; g++ -dumpmachine; } | sha256sum | cut -c1-16)
product=$cache/engine-$key
work=$cache/engine-work

have_archives() {
  (cd "$archives" && sha256sum --check --status <<<"$checksums") 2>/dev/null
}

# Asks the mirror that this machine already uses for Debian 13's sources, with a private apt state. The index
# need not be signed by a key we have, and apt may fail over side files: the checksums decide.
download_archives() {
  local mirror state=$work/apt
  # shellcheck disable=SC2016
  mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Label: Debian' 2>/dev/null | sed -n 1p)
  [[ -n $mirror ]] || return 0
  mkdir -p "$state"/{lists/partial,cache,parts} "$archives"
  echo "deb-src [trusted=yes] $mirror trixie main" >"$state/sources.list"
  local options=(-qq -o "Dir::Etc::SourceList=$state/sources.list" -o "Dir::Etc::SourceParts=$state/parts"
    -o "Dir::State::Lists=$state/lists" -o "Dir::Cache=$state/cache")
  (cd "$state" && apt-get "${options[@]}" update && apt-get "${options[@]}" source --download-only tesseract leptonlib
  ) >"$work/apt.log" 2>&1 || true
  cp "$state/$tesseract_archive" "$state/$leptonica_archive" "$archives" || cat "$work/apt.log" >&2
}

unpack() {
  mkdir -p "$work/$2"
  tar --extract --no-same-owner --strip-components=1 --file "$archives/$1" --directory "$work/$2"
}

configure() {
  local project=$1
  shift
  CC=gcc CXX=g++ CFLAGS='' CXXFLAGS='' LDFLAGS='' cmake -S "$work/$project" -B "$work/$project-build" -G Ninja \
    -Wno-dev --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_INSTALL_PREFIX="$work/prefix" -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_PREFIX_PATH="$work/prefix" \
    -DCMAKE_{C,CXX}_COMPILER_LAUNCHER="$(command -v ccache || true)" "$@" >"$work/$project.log" 2>&1 ||
    { cat "$work/$project.log" >&2; return 1; }
}

# Every codec is off: images reach the engine as pixels.
build_leptonica() {
  echo "Engine: building Leptonica"
  unpack "$leptonica_archive" leptonica
  configure leptonica -DCMAKE_C_FLAGS="$flags -w -DNO_CONSOLE_IO" -DENABLE_{ZLIB,PNG,GIF,JPEG,TIFF,WEBP,OPENJPEG}=OFF
  cmake --build "$work/leptonica-build" --parallel "$jobs"
  cmake --install "$work/leptonica-build" >/dev/null
}

build_tesseract() {
  echo "Engine: building Tesseract"
  unpack "$tesseract_archive" tesseract
  local patches
  mapfile -t patches < <(printf '%s\n' "$here"/patches/*.patch | sort --version-sort)  # 10- after 9-
  for patch in "${patches[@]}"; do
    patch --silent --strip=1 --directory "$work/tesseract" <"$patch"
  done
  configure tesseract -DCMAKE_CXX_FLAGS="$flags -w -DTESSERACT_DISABLE_DEBUG_FONTS" \
    -D{BUILD_TRAINING_TOOLS,OPENMP_BUILD}=OFF -D{GRAPHICS_DISABLED,DISABLE_TIFF,DISABLE_ARCHIVE,DISABLE_CURL}=ON
  cmake --build "$work/tesseract-build" --parallel "$jobs" --target libtesseract
}

# Link-time optimisation runs here, once, and leaves plain machine code: the project's own links stay quick,
# and clang can make them too.
assemble_product() {
  echo "Engine: optimising across both libraries"
  local staged=$work/product
  mkdir -p "$staged/include/tesseract"
  # shellcheck disable=SC2086
  g++ -r -nostdlib $flags -w -flto="$jobs" -flinker-output=nolto-rel -o "$work/engine.o" \
    -Wl,--whole-archive "$work/tesseract-build/libtesseract.a" -Wl,--no-whole-archive "$work"/prefix/lib/liblept*.a
  ar rcs "$staged/libengine.a" "$work/engine.o"
  cp -r "$work/prefix/include/leptonica" "$staged/include"
  cp "$work"/tesseract{,-build}/include/tesseract/*.h "$staged/include/tesseract"
  mv "$staged" "$product"
}

build() {
  rm -rf "$work"
  mkdir -p "$work"
  if ! have_archives && [[ $archives == "$cache/archives" ]]; then
    echo "Engine: downloading the sources"
    download_archives
  fi
  if ! have_archives; then
    printf '%s\n' "These archives are missing from $archives, or have other SHA-256 sums:" "$checksums" \
      "Put them into a folder, and name it with cmake -DVEXA_ENGINE_ARCHIVES=FOLDER or in that environment variable." >&2
    return 1
  fi
  build_leptonica
  build_tesseract
  assemble_product
  rm -rf "$work"
}

mkdir -p "$cache" "$destination"
if [[ ! -d $product ]]; then
  exec 9>"$cache/lock"
  flock --nonblock 9 || { echo "Engine: waiting for another build"; flock 9; }
  [[ -d $product ]] || build
fi
cp -r "$product/include" "$product/libengine.a" "$destination"
