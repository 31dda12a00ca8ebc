#!/usr/bin/env bash
# Answers whether this machine can run 32-bit Windows programs under Wine.
# Some kernels refuse 32-bit executables altogether; there the i686 build is
# compiled and checked statically but its programs cannot be started.
/usr/lib/wine/wine --version >/dev/null 2>&1
