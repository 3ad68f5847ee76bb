#!/usr/bin/env bash
# Every relative link in the project's Markdown files resolves: the file or
# folder it names exists, and a #fragment names a heading of the file it
# points into (as the heading's anchor is made: lower case, punctuation
# dropped, spaces as hyphens, -1, -2, ... for repeats).
#     scripts/check-doc-links.sh [ROOT]     the checkout by default; build/ is left out
# Links read: inline ones, [text](target) and ![alt](target), and reference
# definitions, [name]: target. A link with a scheme (https:, mailto:) is not
# followed; code spans and fenced code blocks are not read. Each broken link
# is named as FILE:LINE: TARGET: why; the exit code is 1 when there is one.
# Before the tree, the check reads a fixture of its own holding one link of
# each kind that must fail and one that must pass, and fails unless it names
# exactly the broken ones: a check that misses them would pass any tree.
set -uo pipefail

# FILE's links, one a line: "LINE<TAB>TARGET".
links_of() {
  awk '
    /^[ \t]*(```|~~~)/ { fence = !fence; next }
    fence { next }
    {
      line = $0
      gsub(/`[^`]*`/, "", line)
      if (match(line, /^ ? ? ?\[[^]]+\]:[ \t]*[^ \t]+/)) {
        target = line
        sub(/^ ? ? ?\[[^]]+\]:[ \t]*/, "", target)
        sub(/[ \t].*$/, "", target)
        print FNR "\t" target
        next
      }
      while (match(line, /\]\([^)]*\)/)) {
        target = substr(line, RSTART + 2, RLENGTH - 3)
        line = substr(line, RSTART + RLENGTH)
        sub(/^[ \t]*</, "", target)
        sub(/>[ \t]*$/, "", target)
        sub(/[ \t].*$/, "", target)
        print FNR "\t" target
      }
    }' "$1"
}

# FILE's heading anchors, one a line.
anchors_of() {
  awk '
    /^[ \t]*(```|~~~)/ { fence = !fence; next }
    fence || !/^#+[ \t]/ { next }
    {
      text = $0
      sub(/^#+[ \t]+/, "", text)
      sub(/[ \t]+#+[ \t]*$/, "", text)
      gsub(/\]\([^)]*\)/, "", text)
      text = tolower(text)
      gsub(/[^a-z0-9 _-]/, "", text)
      gsub(/ /, "-", text)
      slug = seen[text]++ ? text "-" (seen[text] - 1) : text
      print slug
    }' "$1"
}

# Names every broken link of the Markdown files below ROOT; 1 when there is one.
check_tree() {
  local root=$1 broken=0 file number target path fragment where
  while IFS= read -r -d '' file; do
    while IFS=$'\t' read -r number target; do
      [[ "$target" =~ ^[A-Za-z][A-Za-z0-9+.-]*: ]] && continue
      path=${target%%#*}
      fragment=
      [[ "$target" == *#* ]] && fragment=${target#*#}
      if [ -z "$path" ]; then
        where=$file
      elif [[ "$path" == /* ]]; then
        where=$root$path
      else
        where=$(dirname "$file")/$path
      fi
      if [ -z "$target" ]; then
        echo "${file#"$root"/}:$number: (empty): no target"
        broken=1
      elif [ ! -e "$where" ]; then
        echo "${file#"$root"/}:$number: $target: no such file"
        broken=1
      elif [ -n "$fragment" ] && [[ "$where" == *.md ]] && ! anchors_of "$where" | grep -qxF -- "$fragment"; then
        echo "${file#"$root"/}:$number: $target: no such heading"
        broken=1
      fi
    done < <(links_of "$file")
  done < <(find "$root" -path "$root/build" -prune -o -path "$root/.git" -prune -o -name '*.md' -type f -print0 | sort -z)
  return $broken
}

# The fixture: each broken link beside a good one of its kind.
self_check() {
  local fixture
  fixture=$(mktemp -d) || return 1
  mkdir -p "$fixture/sub"
  cat >"$fixture/a.md" <<'EOF'
# The top heading

[a file](b.md), [a folder](sub/), [a heading](b.md#a-heading-of-b), [here](#the-top-heading)
[a repeated heading](b.md#twice-1) and ![a picture](sub/c.md "title") and [a site](https://example.org/x.md)
`[in a code span](nowhere.md)`

[missing file](missing.md)

```
[in a fenced block](nowhere-either.md)
```
[no such heading](b.md#not-there) [no heading here](#nor-here)

[ref]: gone/away.md
EOF
  printf '# A heading of `b`\n\n## Twice\n\n## Twice\n' >"$fixture/b.md"
  printf 'c\n' >"$fixture/sub/c.md"
  local got expected
  got=$(check_tree "$fixture")
  expected="a.md:7: missing.md: no such file
a.md:12: b.md#not-there: no such heading
a.md:12: #nor-here: no such heading
a.md:14: gone/away.md: no such file"
  rm -rf "$fixture"
  if [ "$got" != "$expected" ]; then
    echo "check-doc-links: the check misreads its fixture; it named:"
    echo "$got"
    echo "where it should name:"
    echo "$expected"
    return 1
  fi
}

root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
self_check || exit 1
if check_tree "$root"; then
  echo "check-doc-links: every relative link of $(find "$root" -path "$root/build" -prune -o -path "$root/.git" -prune -o -name '*.md' -type f -print | wc -l) Markdown files resolves"
else
  exit 1
fi
