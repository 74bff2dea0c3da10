# Writes PAGE/page-files.js, the list the page and its service worker read:
#   cmake -DPAGE=folder -DVERSION=1.0.0 -DFILES=a,b -DFETCHED=c,d -P page_files.cmake
# FILES are all the page's files, kept for offline play; FETCHED those the
# page fetches itself, whose sizes its loading bar counts (the first is the
# program, the rest go in the game's folder). The version carries a hash of
# every file, so that any new build is a new version to the service worker.
string(REPLACE "," ";" files "${FILES}")
string(REPLACE "," ";" fetched "${FETCHED}")
set(hashes "")
foreach(name IN LISTS files)
    file(SHA256 "${PAGE}/${name}" hash)
    string(APPEND hashes "${hash}  ${name}\n")
endforeach()
string(SHA256 hash "${hashes}")
string(SUBSTRING "${hash}" 0 12 hash)
list(TRANSFORM files REPLACE "(.+)" "\"\\1\"")
list(JOIN files ", " files)
set(sizes "")
foreach(name IN LISTS fetched)
    file(SIZE "${PAGE}/${name}" size)
    list(APPEND sizes "\"${name}\": ${size}")
endforeach()
list(JOIN sizes ", " sizes)
list(POP_FRONT fetched program)
list(TRANSFORM fetched REPLACE "(.+)" "\"\\1\"")
list(JOIN fetched ", " game)
file(WRITE "${PAGE}/page-files.js.new" "// The page's files, as the build made them.
var brimvalePage = {
  version: \"${VERSION}-${hash}\",
  files: [\"page-files.js\", ${files}],
  program: \"${program}\",
  game: [${game}],
  sizes: {${sizes}}
};
")
file(COPY_FILE "${PAGE}/page-files.js.new" "${PAGE}/page-files.js" ONLY_IF_DIFFERENT)
file(REMOVE "${PAGE}/page-files.js.new")
