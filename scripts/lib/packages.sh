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
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 update -qq
    # shellcheck disable=SC2086 # no word when recommendations are wanted
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq $recommends "$@"
}
