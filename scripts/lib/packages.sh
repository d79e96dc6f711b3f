# Installing Debian packages for the scripts (sourced, not run): as root, or through sudo otherwise; the package
# lists are read once per run, and a dpkg lock held by another installation is waited for.

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

# The named packages that are not installed.
missing_packages() {
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            echo "$package"
        fi
    done
}

# A package of another architecture (name:ARCH) needs that architecture added to dpkg before apt lists it.
add_package_architectures() {
    local package architecture
    for package in "$@"; do
        architecture=${package#*:}
        if [ "$architecture" != "$package" ] && [ "$architecture" != "$(dpkg --print-architecture)" ] &&
            ! dpkg --print-foreign-architectures | grep -qx "$architecture"; then
            as_root dpkg --add-architecture "$architecture"
        fi
    done
}

# Installs the named packages; does nothing when the list is empty. Recommended packages are left out unless the
# first argument is --with-recommends.
install_packages() {
    local recommends=--no-install-recommends
    if [ "${1:-}" = --with-recommends ]; then
        recommends=""
        shift
    fi
    [ $# -gt 0 ] || return 0
    echo "Installing: $*"
    add_package_architectures "$@"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 update -qq
    # shellcheck disable=SC2086 # no word when recommendations are wanted
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq $recommends "$@"
}
