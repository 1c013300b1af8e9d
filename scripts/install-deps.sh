#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12 (the list is
# scripts/packages.txt, shared with .ci/run). Run as root it installs
# directly, as a fresh Debian has no sudo; run as a user it asks sudo.
set -euo pipefail
cd "$(dirname "$0")"
SUDO=()
# The hint's command as su hands it to root's shell: the script's path in
# single quotes when it holds anything a shell reads (a ' inside as '\''),
# and the whole in quotes the shell the hint is typed into takes as they
# stand: single where it holds no ', double where nothing in it is special
# there, else single again with each ' written out.
quoted() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }
su_hint() {
    local run=$1
    case $run in *[!A-Za-z0-9_./:=+,@%-]*) run=$(quoted "$run") ;; esac
    case $run in
        *\'*) case $run in *[\$\`\\\"!]*) quoted "$run" ;; *) printf '"%s"' "$run" ;; esac ;;
        *) printf "'%s'" "$run" ;;
    esac
}
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "install-deps: installing packages needs root, and sudo is not installed. Run it as root:" >&2
        echo "    su -c $(su_hint "$(pwd)/$(basename "$0")")" >&2
        exit 1
    fi
    SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update
# shellcheck disable=SC2046
"${SUDO[@]}" apt-get install -y --no-install-recommends $(cat packages.txt)
