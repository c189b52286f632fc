#!/usr/bin/env bash
# Cross-builds Stowlet for 64-bit Windows with mingw-w64, runs the whole test suite under
# Wine, takes a screenshot of stowlet.exe and writes dist/stowlet-windows-x64.zip.
#
#   bash scripts/windows.sh            every stage
#   bash scripts/windows.sh STAGE...   only these stages (and the Qt/ICU cache if missing):
#     deps        packages, then Qt and ICU for Windows into the cache
#     build       cross-build Stowlet into build/windows
#     test        build, the whole suite under Wine, then the zip, its start from an empty
#                 Wine prefix and stowlet.exe driven on a desktop with openbox (what CI runs)
#     zip         build, then dist/stowlet-windows-x64.zip and its start
#     desktop     zip, then stowlet.exe driven on a desktop with openbox
#     screenshot  zip, then dist/stowlet-windows.png and -popup.png of the sample store
#
# Qt and ICU are built once per machine into ${STOWLET_WINDOWS_CACHE:-/var/cache/stowlet-windows},
# under a key made of their versions and a hash of the recipe below.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/lib/packages.sh
. scripts/lib/wine-desktop.sh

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

# ---- icu recipe begin: changing anything up to "icu recipe end" (or scripts/lib/icu-data.txt) rebuilds ICU ----

icu_host_options=(--disable-tests --disable-samples)
# For Windows only the two libraries Stowlet calls (the host build's tools make the data), and
# in them only the services it uses: conversion, transliteration and normalization, none of
# collation, formatting, break iteration, regular expressions or IDNA.
icu_cross_options=(--host=x86_64-w64-mingw32 --enable-shared --disable-static
    --disable-tests --disable-samples --disable-extras --disable-icuio --disable-layoutex
    --disable-tools
    CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix
    "CPPFLAGS=-DUCONFIG_NO_COLLATION=1 -DUCONFIG_NO_FORMATTING=1 -DUCONFIG_NO_BREAK_ITERATION=1 -DUCONFIG_NO_REGULAR_EXPRESSIONS=1 -DUCONFIG_NO_IDNA=1")
# The items of ICU's prebuilt data package that are kept (Debian's source has no data sources
# to filter, only the package).
icu_data_keep=$root/scripts/lib/icu-data.txt

# ---- icu recipe end ----

# ---- qt recipe begin: changing anything up to "qt recipe end" rebuilds Qt ----
# Qt is built without ICU, so ICU's recipe does not touch it.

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

# ---- qt recipe end ----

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

# icu_data_removals PACKAGE ICUPKG...: the items of the data package that icu-data.txt does
# not keep.
icu_data_removals() {
    local package=$1
    shift
    local patterns=() line
    while read -r line; do
        line=${line%%#*}
        line=${line//[[:space:]]/}
        [ -n "$line" ] && patterns+=("$line")
    done <"$icu_data_keep"
    local item pattern kept
    while read -r item; do
        kept=
        for pattern in "${patterns[@]}"; do
            # shellcheck disable=SC2053 # the pattern is a glob
            if [[ $item == $pattern ]]; then
                kept=1
                break
            fi
        done
        [ -z "$kept" ] && echo "$item"
    done < <("$@" -l "$package")
}

# build_icu SRC WORK PREFIX DESTDIR
build_icu() {
    local src=$1/source work=$2 prefix=$3 destdir=$4
    mkdir -p "$work/host" "$work/cross"
    (cd "$work/host" && logged configure.log "$src/configure" "${icu_host_options[@]}" &&
        logged make.log make -j"$jobs")
    # The host tools are built now; the Windows data library is made from the trimmed package.
    local package
    package=$(find "$src/data/in" -maxdepth 1 -name 'icudt*l.dat' | head -1)
    local icupkg=(env LD_LIBRARY_PATH="$work/host/lib" "$work/host/bin/icupkg")
    icu_data_removals "$package" "${icupkg[@]}" >"$work/icu-data-removed.txt"
    # The package's name inside comes from the output's file name, which must stay the same.
    mkdir -p "$work/trimmed"
    logged "$work/icupkg.log" "${icupkg[@]}" -r "$work/icu-data-removed.txt" "$package" \
        "$work/trimmed/$(basename "$package")"
    mv "$work/trimmed/$(basename "$package")" "$package"
    echo "ICU data: $("${icupkg[@]}" -l "$package" | wc -l) items kept, $(wc -l <"$work/icu-data-removed.txt") removed"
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

# recipe_hash NAME: a hash of that recipe's part of this script, and of the files it names.
recipe_hash() {
    {
        sed -n "/^# ---- $1 recipe begin/,/^# ---- $1 recipe end/p" "$root/scripts/windows.sh"
        if [ "$1" = icu ]; then cat "$icu_data_keep"; fi
    } | sha256sum | cut -c1-12
}

source_version() {
    dpkg-query -W -f='${source:Version}' "$1"
}

# Sets qt_prefix and icu_prefix to the cache entries for this machine's versions and recipes:
# one entry each, so that a change to ICU's recipe leaves the Qt build alone.
locate_cache() {
    qt_key="qt${qt_version:=$(source_version qt6-base-dev-tools)}-$(recipe_hash qt)"
    icu_key="icu${icu_version:=$(source_version libicu-dev)}-$(recipe_hash icu)"
    qt_prefix=$cache_root/$qt_key/qt
    icu_prefix=$cache_root/$icu_key/icu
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
    build_cached qt qt6-base-dev-tools "$qt_key" "$qt_prefix" build_qt
    build_cached icu libicu-dev "$icu_key" "$icu_prefix" build_icu
}

# build_cached NAME PACKAGE KEY PREFIX BUILDER: builds NAME from the Debian source of PACKAGE's
# version into the cache entry KEY (installed as PREFIX), unless it is there already.
build_cached() {
    local name=$1 package=$2 key=$3 prefix=$4 builder=$5
    local entry=$cache_root/$key
    if [ -f "$entry/complete" ]; then
        echo "== $name for Windows: cached in $entry"
        return 0
    fi
    mkdir -p "$cache_root"
    # Builds that failed or were stopped long ago.
    find "$cache_root" -maxdepth 1 -name '*.partial.*' -mmin +720 -exec rm -rf {} + 2>/dev/null || true
    local tmp
    tmp=$(mktemp -d "$cache_root/$key.partial.XXXXXX")
    # Configured for its final prefix and installed under $tmp/root, which is renamed into
    # place only when everything is there.
    local work=$tmp/work
    mkdir -p "$work"

    begin "$name sources"
    ensure_deb_src
    local source_name
    source_name=$(dpkg-query -W -f='${source:Package}' "$package")
    (cd "$work" && apt-get source -q "$source_name=$(source_version "$package")" \
        >sources.log 2>&1) || { cat "$work/sources.log" >&2; false; }
    end

    local src
    src=$(find "$work" -maxdepth 1 -type d -name "$source_name-*" | head -1)
    begin "$name"
    "$builder" "$src" "$work/build" "$prefix" "$tmp/root"
    end

    touch "$tmp/root$entry/complete"
    if ! mv -T "$tmp/root$entry" "$entry" 2>/dev/null; then
        echo "Another run completed $entry first; using it"
    fi
    rm -rf "$tmp"
    echo "== $name for Windows: built into $entry"
}

stage_build() {
    locate_cache
    begin build
    # A build configured against other cache entries keeps their paths in its cache.
    if [ -f "$build/CMakeCache.txt" ] &&
        ! grep -qx "STOWLET_WINDOWS_PREFIXES:STRING=$qt_prefix;$icu_prefix" "$build/CMakeCache.txt"; then
        rm -f "$build/CMakeCache.txt"
    fi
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

# wine_session PREFIX [managed]: a fresh prefix with a persistent wineserver, set up for
# headless runs; with managed, a window manager places and decorates the windows.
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
    local managed='"Managed"="N"'
    [ "${2:-}" = managed ] && managed='"Managed"="Y"'
    cat >"$WINEPREFIX/stowlet.reg" <<EOF
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
$managed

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

# start_openbox DIR: openbox on DISPLAY, its settings in DIR; returns once it manages windows.
start_openbox() {
    rm -f "$1/openbox-ready"
    XDG_CONFIG_HOME=$1 XDG_CACHE_HOME=$1 openbox --sm-disable --startup "touch $1/openbox-ready" \
        >/dev/null 2>&1 &
    openbox_pid=$!
    local i
    for i in $(seq 1 100); do
        [ -e "$1/openbox-ready" ] && return 0
        sleep 0.1
    done
    echo "openbox does not start" >&2
    return 1
}

stop_openbox() {
    [ -n "${openbox_pid:-}" ] && kill "$openbox_pid" 2>/dev/null || true
    openbox_pid=
}

# The Japanese locale the desktop test runs Wine in, made where it is missing.
ensure_japanese_locale() {
    locale -a 2>/dev/null | grep -qix 'ja_JP.utf8' && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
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
    echo "zip: $(stat -c %s "$dist/stowlet-windows-x64.zip") bytes, unpacked $(du -sb "$stage" | cut -f1) bytes"
    # Explorer shows the program's icon and version information from these resources.
    local resources
    resources=$(wrestool -l "$stage/stowlet.exe")
    if ! grep -q -- '--type=14 ' <<<"$resources" || ! grep -q -- '--type=16 ' <<<"$resources" ||
        ! strings -el "$stage/stowlet.exe" | grep -qx 'stowlet.exe'; then
        echo "stowlet.exe lacks its icon or version resource:" >&2
        echo "$resources" >&2
        return 1
    fi
    echo "stowlet.exe: icon and version resources"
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
        stage_desktop
        ;;
    zip)
        run_stage build
        stage_zip
        ;;
    desktop)
        run_stage zip
        stage_desktop
        ;;
    screenshot)
        run_stage zip
        stage_screenshot
        ;;
    *)
        echo "Unknown stage: $1 (deps, build, test, zip, desktop, screenshot)" >&2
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
    stage_desktop
    stage_screenshot
else
    for s in "$@"; do
        run_stage "$s"
    done
fi
echo "== all done in $(($(date +%s) - started)) s"
