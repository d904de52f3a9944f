#!/usr/bin/env bash
# Installs the browser toolchain (Debian's emscripten, chromium, fonttools) and builds the
# libraries the game links for WebAssembly from Debian's source packages: SDL2, SDL2_ttf with
# freetype, SDL2_image with libpng and zlib, SDL2_mixer with its own MP3 and WAV decoders,
# SQLite and libplist. Each library is built once into a static prefix outside the clone,
# keyed by the emscripten and source package versions and by its recipe below, so later runs
# reuse it and a changed recipe builds anew.
# Prints the prefixes, one a line, on the last line as "prefixes: A;B;...".
set -euo pipefail

packages=(emscripten node-acorn chromium python3-fonttools dpkg-dev
  autoconf automake libtool pkg-config tcl python3 cmake ninja-build)

sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
# A node install of another origin brings its own npm; Debian's would conflict with it.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-web: installing ${missing[*]}" >&2
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >&2
fi

# Debian's emscripten runs its JavaScript tools with the node modules Debian installs.
export NODE_PATH=/usr/share/nodejs
emscripten_version="$(dpkg-query -W -f='${Version}' emscripten)"
emscripten_version="${emscripten_version%%~*}"

if [ -n "${TESSOLIN_WEB_CACHE:-}" ]; then
  cache="$TESSOLIN_WEB_CACHE"
elif [ -w /var/cache ] || [ "$(id -u)" -eq 0 ]; then
  cache=/var/cache/tessolin-web
else
  cache="${XDG_CACHE_HOME:-$HOME/.cache}/tessolin-web"
fi
cache="$cache/emscripten-$emscripten_version"
mkdir -p "$cache"
# Two builds at once (two clones, a test beside a build) take turns over the one cache.
exec 9>"$cache/.lock"
flock 9

# Source entries: the machine's own Debian entries with type deb-src, written once.
sources_file=/etc/apt/sources.list.d/tessolin-deb-src.sources
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"

# Prints each active deb entry of the release as a deb822 stanza of type deb-src.
derive_source_entries() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    # One-line form: deb [options] URI SUITE COMPONENTS...
    sed -n -E 's/^[[:space:]]*deb[[:space:]]+(\[[^]]*\][[:space:]]+)?([^[:space:]]+)[[:space:]]+([^[:space:]]+)[[:space:]]+(.*)$/\2 \3 \4/p' "$file" |
      while read -r uri suite components; do
        case "$suite" in "$codename" | "$codename"-* | "$codename"/*) ;; *) continue ;; esac
        printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n\n' "$uri" "$suite" "$components"
      done
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && [ "$file" != "$sources_file" ] || continue
    # deb822 form: copy each stanza of type deb whose suites are the release's, as deb-src.
    awk -v codename="$codename" '
      function flush() {
        if (stanza != "" && types ~ /(^| )deb( |$)/ && release) {
          sub(/Types:[^\n]*/, "Types: deb-src", stanza); printf "%s\n", stanza
        }
        stanza = ""; types = ""; release = 0
      }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      {
        stanza = stanza $0 "\n"
        if ($1 == "Types:") types = substr($0, index($0, ":") + 2)
        if ($1 == "Suites:") for (i = 2; i <= NF; i++)
          if ($i == codename || index($i, codename "-") == 1) release = 1
      }
      END { flush() }' "$file"
  done
}

ensure_source_entries() {
  if apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Version:'; then return; fi
  local entries
  entries="$(derive_source_entries)"
  if [ -z "$entries" ]; then
    echo "setup-web: no Debian entries for '$codename' in the apt sources to derive deb-src entries from" >&2
    exit 1
  fi
  echo "setup-web: adding deb-src entries to $sources_file" >&2
  printf '%s\n' "$entries" | $sudo_cmd tee "$sources_file" >/dev/null
  $sudo_cmd apt-get update -qq
}

# The versions of a source package that apt knows, newest first.
source_versions() {
  apt-cache showsrc "$1" | awk '/^Version:/ { print $2 }' | sort -V -r -u
}

jobs="${TESSOLIN_WEB_JOBS:-${TESSOLIN_JOBS:-$(nproc)}}"
prefixes=()

# build_library SOURCE_PACKAGE RECIPE: uses the prefix of the newest version that is built
# already or whose source can be fetched (a mirror may lag behind its index); builds it by
# running the recipe in the unpacked source with $prefix set.
build_library() {
  local package="$1" recipe="$2" version work unfetchable recipe_hash
  recipe_hash="$(declare -f "$recipe" | sha256sum | cut -c1-8)"
  for version in $(source_versions "$package"); do
    prefix="$cache/$package-${version//[:~]/_}-$recipe_hash"
    if [ -f "$prefix/.complete" ]; then
      prefixes+=("$prefix")
      return
    fi
    # A version the mirror did not serve is tried again after a day, not on every run.
    unfetchable="$cache/.unfetchable-${prefix##*/}"
    [ -n "$(find "$unfetchable" -mtime -1 2>/dev/null)" ] && continue
    work="$cache/.work-$package"
    rm -rf "$work" "$prefix"
    mkdir -p "$work"
    chmod 777 "$work"  # apt fetches as its own user
    if ! (cd "$work" && apt-get source -qq --download-only "$package=$version" >"$work/fetch.log" 2>&1); then
      echo "setup-web: cannot fetch $package $version; trying an older version" >&2
      touch "$unfetchable"
      continue
    fi
    echo "setup-web: building $package $version for the browser into $prefix" >&2
    prefixes+=("$prefix")
    (
      cd "$work"
      dpkg-source --no-check -x ./*.dsc source >/dev/null
      cd source
      "$recipe" >&2
    )
    rm -rf "$work"
    touch "$prefix/.complete"
    return
  done
  echo "setup-web: no fetchable source of $package" >&2
  exit 1
}

# Every dependency prefix built so far, as cmake's find root path.
find_roots() {
  local IFS=';'
  echo "${prefixes[*]}"
}

cmake_static() {
  emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$(find_roots)" \
    -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build build-web --parallel "$jobs"
  cmake --install build-web
}

# FreeType runs while a text is drawn once into its texture, not in a frame: it is built for size
# (-Oz). zlib and libpng decode the sprite sheets before the first frame and stay fast.
recipe_zlib() {
  emconfigure ./configure --static --prefix="$prefix"
  emmake make -j"$jobs" libz.a
  emmake make install-libLTLIBRARIES install-static install-includes 2>/dev/null || emmake make install
}

recipe_libpng() {
  cmake_static -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_BUILD_ZLIB=OFF -DZLIB_ROOT="${prefixes[0]}"
}

recipe_freetype() {
  # Only the drivers of the game's fonts (TrueType and CFF/OpenType) and what they use: the
  # others (Type 1, CID, PFR, Type 42, Windows FNT, PCF, BDF, SVG, SDF, validators) cost the
  # page's download and are never asked for.
  cat > include/freetype/config/ftmodule.h <<'MODULES'
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Driver_ClassRec, cff_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Module_Class, pshinter_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
FT_USE_MODULE( FT_Module_Class, psaux_module_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
MODULES
  # With zlib of its own it would carry a second copy of zlib's symbols.
  cmake_static -DCMAKE_C_FLAGS_RELEASE="-Oz -DNDEBUG" -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="${prefixes[0]}" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

recipe_sdl2() {
  # The game reads no joystick, game controller, haptic or sensor: left out, they cost the
  # page's download and the browser's gamepad listeners. Nor does it make YUV textures or
  # run-length encoded surfaces: their converters and blitters are left out too.
  cmake_static -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF \
    -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DCMAKE_C_FLAGS="-DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0"
}

recipe_sdl2_ttf() {
  cmake_static -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
}

recipe_sdl2_image() {
  # The page reads PNGs and never writes one: without saving, libpng's writer and zlib's deflate
  # are left out.
  cmake_static -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF \
    -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
    -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
    -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BACKEND_STB=OFF
}

recipe_sdl2_mixer() {
  cmake_static -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_WAVE=ON -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF
}

recipe_sqlite3() {
  # The store keeps one table of plain statements: what else SQLite can do is left out. The
  # amalgamation is generated by host tools (lemon, tclsh) with the same options, so that the
  # parser leaves out the statements too; then it is compiled for the browser, for size.
  local features="-DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_DEPRECATED -DSQLITE_OMIT_SHARED_CACHE
    -DSQLITE_OMIT_PROGRESS_CALLBACK -DSQLITE_OMIT_DECLTYPE -DSQLITE_OMIT_JSON -DSQLITE_OMIT_UTF16
    -DSQLITE_OMIT_COMPLETE -DSQLITE_OMIT_TRACE -DSQLITE_OMIT_GET_TABLE -DSQLITE_OMIT_AUTHORIZATION
    -DSQLITE_OMIT_ALTERTABLE -DSQLITE_OMIT_ANALYZE -DSQLITE_OMIT_CTE -DSQLITE_OMIT_DATETIME_FUNCS
    -DSQLITE_OMIT_FOREIGN_KEY -DSQLITE_OMIT_TRIGGER -DSQLITE_OMIT_VIEW -DSQLITE_OMIT_VIRTUALTABLE
    -DSQLITE_OMIT_WINDOWFUNC -DSQLITE_OMIT_EXPLAIN -DSQLITE_OMIT_INCRBLOB
    -DSQLITE_OMIT_AUTOINCREMENT -DSQLITE_OMIT_AUTOMATIC_INDEX -DSQLITE_OMIT_BLOB_LITERAL -DSQLITE_OMIT_CAST
    -DSQLITE_OMIT_CHECK -DSQLITE_OMIT_COMPOUND_SELECT -DSQLITE_OMIT_GENERATED_COLUMNS
    -DSQLITE_OMIT_TEMPDB -DSQLITE_OMIT_REINDEX -DSQLITE_OMIT_UPSERT -DSQLITE_OMIT_XFER_OPT
    -DSQLITE_OMIT_LIKE_OPTIMIZATION -DSQLITE_OMIT_OR_OPTIMIZATION -DSQLITE_OMIT_BETWEEN_OPTIMIZATION
    -DSQLITE_OMIT_INTROSPECTION_PRAGMAS -DSQLITE_OMIT_SCHEMA_VERSION_PRAGMAS -DSQLITE_OMIT_FLAG_PRAGMAS
    -DSQLITE_OMIT_TCL_VARIABLE"
  ./configure --disable-shared >/dev/null
  # shellcheck disable=SC2086
  make sqlite3.c OPT_FEATURE_FLAGS="$(echo $features)" >/dev/null
  mkdir -p "$prefix/lib" "$prefix/include"
  # One page is the only user of its store: exclusive locking keeps the write-ahead log's index
  # in memory, where the browser's file system has no shared memory to map.
  # shellcheck disable=SC2086
  emcc -Oz -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_DEFAULT_LOCKING_MODE=1 \
    -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DQS=0 -DSQLITE_LIKE_DOESNT_MATCH_BLOBS $features
  emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
  cp sqlite3.h sqlite3ext.h "$prefix/include/"
}

recipe_libplist() {
  [ -x configure ] || NOCONFIGURE=1 ./autogen.sh
  emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$prefix" --disable-shared --enable-static \
    --without-cython
  emmake make -j"$jobs" -C libcnary
  emmake make -j"$jobs" -C src
  emmake make -C src install
  emmake make -C include install
}

ensure_source_entries
build_library zlib recipe_zlib
build_library libpng1.6 recipe_libpng
build_library freetype recipe_freetype
build_library libsdl2 recipe_sdl2
build_library libsdl2-ttf recipe_sdl2_ttf
build_library libsdl2-image recipe_sdl2_image
build_library libsdl2-mixer recipe_sdl2_mixer
build_library sqlite3 recipe_sqlite3
build_library libplist recipe_libplist

echo "prefixes: $(find_roots)"
