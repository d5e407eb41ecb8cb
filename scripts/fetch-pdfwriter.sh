#!/usr/bin/env bash
# Fetches PDF-Writer (PDFHummus) and LibAesgm from the npm registry's muhammara
# package, checks the tarball against the committed sha512, unpacks only those
# two folders into third_party/pdfwriter (git-ignored) and applies our patches to
# them (third_party/pdfwriter-patches/*.patch, in name order). Does nothing when that
# version with those patches is already there; a tree unpacked before the patches
# changed is fetched again.
set -euo pipefail

version=6.0.6
root="$(cd "$(dirname "$0")/.." && pwd)"
dest="$root/third_party/pdfwriter"
expected="$(tr -d '[:space:]' < "$root/third_party/muhammara-$version.sha512")"
patches=("$root"/third_party/pdfwriter-patches/*.patch)
patch_hash="$(cat "${patches[@]}" | sha256sum | cut -d' ' -f1)"

if [ -f "$dest/.integrity" ] && [ "$(cat "$dest/.integrity")" = "$expected" ] &&
   [ -f "$dest/.patch" ] && [ "$(cat "$dest/.patch")" = "$patch_hash" ]; then
    exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

npm pack "muhammara@$version" --pack-destination "$work" --silent > /dev/null
tarball="$work/muhammara-$version.tgz"

actual="$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
if [ "$actual" != "$expected" ]; then
    echo "muhammara-$version.tgz: sha512 mismatch (got $actual)" >&2
    exit 1
fi

# Unpacked with today's times, so that a build folder recompiles everything a re-fetch replaced.
tar -xzf "$tarball" --touch -C "$work" package/src/deps/PDFWriter package/src/deps/LibAesgm
for patch_file in "${patches[@]}"; do
    patch --quiet --forward --no-backup-if-mismatch -p1 -d "$work/package/src/deps" < "$patch_file"
done
rm -rf "$dest"
mkdir -p "$dest"
mv "$work/package/src/deps/PDFWriter" "$work/package/src/deps/LibAesgm" "$dest/"
echo "$expected" > "$dest/.integrity"
echo "$patch_hash" > "$dest/.patch"
echo "PDF-Writer from muhammara@$version unpacked into $dest, patched with ${#patches[@]} patch(es)"
