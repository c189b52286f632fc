# Debian packages the scripts need, and a helper that installs only the missing ones.

BUILD_PACKAGES=(cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libicu-dev
    libgl-dev)
# Xvfb, openbox and xdotool for the tests that need a real X display, a window manager and
# real input; Google Benchmark so the benchmarks build; clang for the fuzz targets; clang-format
# and clang-tidy for the style checks; a Latin font with leading that the popup's page measure
# is tested with; mkfs.ext4 for the disk image whose power the move tests cut.
TEST_PACKAGES=(xvfb xauth openbox xdotool libbenchmark-dev clang clang-format clang-tidy
    fonts-urw-base35 e2fsprogs)
# The benchmarks: Google Benchmark, Xvfb for those measured on X, and rsync and ripgrep, which
# the copy and post-text benchmarks run beside Stowlet.
BENCH_PACKAGES=(libbenchmark-dev xvfb rsync ripgrep e2fsprogs)
# The windows' font (IPA P Gothic, with MS P Gothic's widths, which the texts' pictures were
# drawn for), a second Japanese font behind it, and Qt's own texts in Japanese.
RUN_PACKAGES=(fonts-ipafont-gothic fonts-noto-cjk qt6-translations-l10n)
# The Windows build (scripts/windows.sh): cross compilers, Wine for the tests, dpkg-dev for
# Debian's Qt and ICU sources, Qt's Japanese texts and IPA P Gothic for the zip and its tests,
# openbox, the Japanese locale and xdotool for the desktop test, icoutils to read the
# executable's resources.
WINDOWS_PACKAGES=(mingw-w64 gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix wine64 wine
    ninja-build dpkg-dev xvfb xauth xdotool openbox locales imagemagick zip unzip
    qt6-translations-l10n fonts-ipafont-gothic icoutils)

# ensure_packages PKG... : installs those of PKG that are not installed yet.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "These packages are missing and this user cannot install them: ${missing[*]}" >&2
            echo "Run this script as root, or install them with apt-get first." >&2
            return 1
        fi
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}
