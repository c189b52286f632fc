#!/usr/bin/env bash
# Cross-builds Stowlet for 64-bit Windows with mingw-w64, runs the whole test suite under
# Wine, takes a screenshot of stowlet.exe and writes dist/stowlet-windows-x64.zip.
#
#   bash scripts/windows.sh            every stage
#   bash scripts/windows.sh STAGE...   only these stages (and the Qt/ICU cache if missing):
#     deps        packages, then Qt and ICU for Windows into the cache
#     build       cross-build Stowlet into build/windows
#     test        build, the whole suite under Wine, then the zip and its start from an
#                 empty Wine prefix (what CI runs)
#     zip         build, then dist/stowlet-windows-x64.zip and its start
#     screenshot  zip, then dist/stowlet-windows.png and -popup.png of the sample store
#
# Qt and ICU are built once per machine into ${STOWLET_WINDOWS_CACHE:-/var/cache/stowlet-windows},
# under a key made of their versions and a hash of the recipe below.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/lib/packages.sh

jobs=${STOWLET_WINDOWS_JOBS:-$(nproc)}
# Beside the system's caches; a user who may not write there keeps it in their own.
default_cache=/var/cache/stowlet-windows
if [ "$(id -u)" -ne 0 ] && ! { mkdir -p "$default_cache" 2>/dev/null && [ -w "$default_cache" ]; }; then
    default_cache=${XDG_CACHE_HOME:-$HOME/.cache}/stowlet-windows
fi
cache_root=${STOWLET_WINDOWS_CACHE:-$default_cache}
build=$root/build/windows
dist=$root/dist
wine=/usr/lib/wine/wine64
mingw_sysroot=/usr/x86_64-w64-mingw32
mingw_gcc_dir=/usr/lib/gcc/x86_64-w64-mingw32/12-posix

current_stage=
stage_start=0
trap 'rc=$?; if [ $rc -ne 0 ] && [ -n "$current_stage" ]; then echo "== FAILED in stage: $current_stage (exit $rc)" >&2; fi' EXIT

begin() {
    current_stage=$1
    stage_start=$(date +%s)
    echo "== $1"
}
end() {
    echo "== $current_stage: $(($(date +%s) - stage_start)) s"
    current_stage=
}

# ---- recipe begin: changing anything up to "recipe end" rebuilds the Qt/ICU cache ----

icu_host_options=(--disable-tests --disable-samples)
icu_cross_options=(--host=x86_64-w64-mingw32 --enable-shared --disable-static
    --disable-tests --disable-samples
    CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix)

# Only what Stowlet uses: Core, Gui, Widgets, Network and Test, no OpenGL, host tools from
# Debian's qt6-base-dev-tools. Debian's source has no wintab, hence no tablet events.
qt_configure_options=(-release -shared -xplatform win32-g++ -qt-host-path /usr
    -nomake examples -nomake tests -no-opengl -no-dbus -no-icu -no-pkg-config -no-zstd
    -no-feature-sql -no-feature-xml -no-feature-concurrent -no-feature-printsupport
    -no-feature-tabletevent -no-feature-androiddeployqt
    -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -qt-doubleconversion)

write_qt_toolchain() {
    cat >"$1" <<'EOF'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
}

# ---- recipe end ----

# logged LOG CMD... : runs a build step with its output in a log, shown only when it fails.
logged() {
    local log=$1
    shift
    if ! "$@" >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "(whole log: $log)" >&2
        return 1
    fi
}

# build_icu SRC WORK PREFIX DESTDIR
build_icu() {
    local src=$1/source work=$2 prefix=$3 destdir=$4
    mkdir -p "$work/host" "$work/cross"
    (cd "$work/host" && logged configure.log "$src/configure" "${icu_host_options[@]}" &&
        logged make.log make -j"$jobs")
    (cd "$work/cross" && logged configure.log "$src/configure" "${icu_cross_options[@]}" \
        --with-cross-build="$work/host" --prefix="$prefix" &&
        logged make.log make -j"$jobs" && logged install.log make install DESTDIR="$destdir")
}

# build_qt SRC WORK PREFIX DESTDIR
build_qt() {
    local src=$1 work=$2 prefix=$3 destdir=$4
    mkdir -p "$work"
    write_qt_toolchain "$work/toolchain.cmake"
    (cd "$work" && logged configure.log "$src/configure" -prefix "$prefix" \
        "${qt_configure_options[@]}" -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
    logged "$work/build.log" cmake --build "$work" --parallel "$jobs"
    logged "$work/install.log" env DESTDIR="$destdir" cmake --install "$work"
}

recipe_hash() {
    sed -n '/^# ---- recipe begin/,/^# ---- recipe end/p' "$root/scripts/windows.sh" |
        sha256sum | cut -c1-12
}

source_version() {
    dpkg-query -W -f='${source:Version}' "$1"
}

# Sets qt_prefix and icu_prefix to the cache entry for this machine's versions and recipe.
locate_cache() {
    local qt_version icu_version
    qt_version=$(source_version qt6-base-dev-tools)
    icu_version=$(source_version libicu-dev)
    cache_key="qt${qt_version}-icu${icu_version}-$(recipe_hash)"
    cache_dir=$cache_root/$cache_key
    qt_prefix=$cache_dir/qt
    icu_prefix=$cache_dir/icu
}

ensure_deb_src() {
    if apt-get source --print-uris qt6-base >/dev/null 2>&1; then
        return 0
    fi
    echo "Adding deb-src entries beside the deb ones"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            "${sudo[@]}" tee /etc/apt/sources.list.d/stowlet-deb-src.sources >/dev/null
    else
        sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list |
            "${sudo[@]}" tee /etc/apt/sources.list.d/stowlet-deb-src.list >/dev/null
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
}

stage_packages() {
    begin packages
    ensure_packages "${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
    end
}

stage_cache() {
    locate_cache
    if [ -f "$cache_dir/complete" ]; then
        echo "== Qt and ICU for Windows: cached in $cache_dir"
        return 0
    fi
    mkdir -p "$cache_root"
    # Builds that failed or were stopped long ago.
    find "$cache_root" -maxdepth 1 -name '*.partial.*' -mmin +720 -exec rm -rf {} + 2>/dev/null || true
    local tmp
    tmp=$(mktemp -d "$cache_root/$cache_key.partial.XXXXXX")
    # Both are configured for their final prefixes and installed under $tmp/root, which is
    # renamed into place only when everything is there.
    local work=$tmp/work
    mkdir -p "$work"

    begin sources
    ensure_deb_src
    (cd "$work" && apt-get source -q "qt6-base=$(source_version qt6-base-dev-tools)" \
        "icu=$(source_version libicu-dev)" >sources.log 2>&1) ||
        { cat "$work/sources.log" >&2; false; }
    end

    local qt_src icu_src
    qt_src=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -1)
    icu_src=$(find "$work" -maxdepth 1 -type d -name 'icu-*' | head -1)

    begin icu
    build_icu "$icu_src" "$work/icu-build" "$icu_prefix" "$tmp/root"
    end

    begin qtbase
    build_qt "$qt_src" "$work/qt-build" "$qt_prefix" "$tmp/root"
    end

    touch "$tmp/root$cache_dir/complete"
    if ! mv -T "$tmp/root$cache_dir" "$cache_dir" 2>/dev/null; then
        echo "Another run completed $cache_dir first; using it"
    fi
    rm -rf "$tmp"
    echo "== Qt and ICU for Windows: built into $cache_dir"
}

stage_build() {
    locate_cache
    begin build
    cmake -S "$root" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
        -DSTOWLET_WINDOWS_PREFIXES="$qt_prefix;$icu_prefix" \
        -DCMAKE_PREFIX_PATH="$qt_prefix" -DQT_HOST_PATH=/usr -DICU_ROOT="$icu_prefix" \
        -DCMAKE_BUILD_TYPE=Release -DSTOWLET_WERROR=ON -DSTOWLET_BUILD_BENCH=OFF >/dev/null
    cmake --build "$build" --parallel "$jobs"
    end
}

# Z:\ form of a Unix path, as Wine sees it.
winpath() {
    printf 'Z:%s' "${1//\//\\}"
}

# wine_session PREFIX: a fresh prefix with a persistent wineserver, set up for headless runs.
wine_session() {
    export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # One server for the whole session: otherwise each test's server would keep ctest's
    # output pipe open long after the test ended.
    wineserver -p
    "$wine" wineboot -i >/dev/null 2>&1
    # Without a window manager Wine waits for every hidden window; unmanaged windows don't.
    # The Japanese font the Linux scripts install is registered in the prefix and stands in
    # for the dialog fonts of a Japanese Windows (Wine has no Tahoma or MS UI Gothic).
    local font
    for font in ipagp ipag; do
        cp "/usr/share/fonts/opentype/ipafont-gothic/$font.ttf" "$WINEPREFIX/drive_c/windows/Fonts/"
    done
    cat >"$WINEPREFIX/stowlet.reg" <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\Fonts]
"IPAPGothic (TrueType)"="ipagp.ttf"
"IPAGothic (TrueType)"="ipag.ttf"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"MS Shell Dlg"="IPAPGothic"
"MS Shell Dlg 2"="IPAPGothic"
"MS UI Gothic"="IPAPGothic"
EOF
    "$wine" regedit /S "$(winpath "$WINEPREFIX/stowlet.reg")" >/dev/null 2>&1
}

wine_session_end() {
    wineserver -k 2>/dev/null || true
    sleep 0.5
}

# start_xvfb: sets DISPLAY to a fresh Xvfb and xvfb_pid.
start_xvfb() {
    local n
    for n in $(seq 90 140); do
        [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        sleep 1
        if kill -0 "$xvfb_pid" 2>/dev/null; then
            export DISPLAY=":$n"
            return 0
        fi
    done
    echo "Xvfb does not start" >&2
    return 1
}

stop_xvfb() {
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
}

stage_test() {
    locate_cache
    begin test
    wine_session "$build/wineprefix-test"
    start_xvfb
    local dirs
    dirs="$(winpath "$qt_prefix/bin");$(winpath "$icu_prefix/bin");$(winpath "$mingw_gcc_dir");$(winpath "$mingw_sysroot/lib")"
    local rc=0
    # Wine passes QT_ variables on only as WINEQT_. Offscreen draws with Qt's own font
    # files: the IPA fonts the Linux scripts install.
    WINEPATH="$dirs" WINEQT_QPA_PLATFORM=offscreen WINEQT_FORCE_STDERR_LOGGING=1 \
        WINEQT_PLUGIN_PATH="$(winpath "$qt_prefix/plugins")" \
        WINEQT_QPA_FONTDIR="$(winpath /usr/share/fonts/opentype/ipafont-gothic)" \
        ctest --test-dir "$build" --output-on-failure -j4 --timeout 600 || rc=$?
    wine_session_end
    stop_xvfb
    [ $rc -eq 0 ]
    end
}

# dll_closure EXE... : the non-system DLLs the files import, recursively, as paths.
dll_closure() {
    local search=("$qt_prefix/bin" "$icu_prefix/bin" "$mingw_gcc_dir" "$mingw_sysroot/lib")
    local -A seen=()
    local queue=("$@") f dll dir found
    while [ ${#queue[@]} -gt 0 ]; do
        f=${queue[0]}
        queue=("${queue[@]:1}")
        while read -r dll; do
            [ -n "${seen[${dll,,}]:-}" ] && continue
            seen[${dll,,}]=1
            found=
            for dir in "${search[@]}"; do
                if [ -f "$dir/$dll" ]; then
                    found=$dir/$dll
                    break
                fi
            done
            # Not ours to ship: a DLL of Windows itself.
            [ -z "$found" ] && continue
            echo "$found"
            queue+=("$found")
        done < <(x86_64-w64-mingw32-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p')
    done
}

stage_zip() {
    locate_cache
    begin zip
    local stage=$build/zip/stowlet
    rm -rf "$build/zip"
    mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations" "$dist"
    cp "$build/src/ui/stowlet.exe" "$stage/"
    cp "$qt_prefix/plugins/platforms/qwindows.dll" "$stage/platforms/"
    cp "$qt_prefix/plugins/styles/"*.dll "$stage/styles/"
    local dll
    while read -r dll; do
        cp "$dll" "$stage/"
    done < <(dll_closure "$stage/stowlet.exe" "$stage/platforms/"*.dll "$stage/styles/"*.dll | sort -u)
    cp /usr/share/qt6/translations/qtbase_ja.qm "$stage/translations/"
    cp "$root/docs/windows/読んでね.txt" "$stage/"
    x86_64-w64-mingw32-strip --strip-unneeded "$stage"/*.exe "$stage"/*.dll "$stage"/*/*.dll
    rm -f "$dist/stowlet-windows-x64.zip"
    # UTF-8 names, flagged as such, so that 読んでね.txt keeps its name.
    (cd "$build/zip" && LC_ALL=C.UTF-8 zip -qr -X "$dist/stowlet-windows-x64.zip" stowlet)
    ls -l "$dist/stowlet-windows-x64.zip"
    end
    stage_zip_start
}

# Unpacks the zip into an empty Wine prefix and checks that its main window appears.
stage_zip_start() {
    begin zip-start
    local prefix=$build/wineprefix-zip
    wine_session "$prefix"
    local app=$prefix/drive_c/stowlet
    unzip -q "$dist/stowlet-windows-x64.zip" -d "$prefix/drive_c"
    start_xvfb
    local log=$build/zip-start.log
    (cd "$app" && env -u WINEPATH "$wine" stowlet.exe >"$log" 2>&1) &
    local app_pid=$! ok=
    local i
    for i in $(seq 1 60); do
        if xdotool search --onlyvisible --name '^Stowlet$' >/dev/null 2>&1; then
            ok=1
            break
        fi
        sleep 1
    done
    if [ -n "$ok" ]; then
        sleep 2
        import -window root "$dist/stowlet-windows-start.png" 2>/dev/null || true
    fi
    kill "$app_pid" 2>/dev/null || true
    wine_session_end
    stop_xvfb
    if [ -z "$ok" ]; then
        echo "stowlet.exe from the zip showed no window; its output:" >&2
        cat "$log" >&2
        return 1
    fi
    echo "stowlet.exe from the zip shows its main window"
    end
}

# The main window after a search on the sample store and its popup, drawn by Qt's windows
# platform under Wine: the program's own windows, driven by the screenshot driver, which runs
# from a copy of the unpacked zip.
stage_screenshot() {
    locate_cache
    begin screenshot
    local prefix=$build/wineprefix-shot shot=$build/shot
    rm -rf "$shot"
    mkdir -p "$shot"
    unzip -q "$dist/stowlet-windows-x64.zip" -d "$shot"
    cp "$build/tests/ui/stowlet_screenshot.exe" "$shot/stowlet/"
    local dll
    while read -r dll; do
        [ -f "$shot/stowlet/$(basename "$dll")" ] || cp "$dll" "$shot/stowlet/"
    done < <(dll_closure "$shot/stowlet/stowlet_screenshot.exe")
    cp -R "$root/examples/store" "$shot/store"
    wine_session "$prefix"
    start_xvfb
    local rc=0
    (cd "$shot/stowlet" && env -u WINEPATH WINEQT_QPA_PLATFORM=windows timeout 120 "$wine" \
        stowlet_screenshot.exe "$(winpath "$shot/store")" "$(winpath "$dist/stowlet-windows.png")" \
        "$(winpath "$dist/stowlet-windows-popup.png")") >"$build/shot.log" 2>&1 || rc=$?
    wine_session_end
    stop_xvfb
    if [ $rc -ne 0 ]; then
        cat "$build/shot.log" >&2
        return 1
    fi
    echo "Screenshots: $dist/stowlet-windows.png, $dist/stowlet-windows-popup.png"
    end
}

run_stage() {
    case $1 in
    deps)
        stage_packages
        stage_cache
        ;;
    build)
        run_stage deps
        stage_build
        ;;
    test)
        run_stage build
        stage_test
        stage_zip
        ;;
    zip)
        run_stage build
        stage_zip
        ;;
    screenshot)
        run_stage zip
        stage_screenshot
        ;;
    *)
        echo "Unknown stage: $1 (deps, build, test, zip, screenshot)" >&2
        exit 2
        ;;
    esac
}

started=$(date +%s)
if [ $# -eq 0 ]; then
    stage_packages
    stage_cache
    stage_build
    stage_test
    stage_zip
    stage_screenshot
else
    for s in "$@"; do
        run_stage "$s"
    done
fi
echo "== all done in $(($(date +%s) - started)) s"
