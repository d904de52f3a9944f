# Writes OUTPUT from TEMPLATE with PICTURE (an SVG file) as a data URL in place of
# @LOADING_PICTURE@, so that the page shows its loading picture from the first paint without
# another request (an image, which the browser counts as the page's largest paint), and the
# SCRIPTS (files, split by commas) in place of @FIRST_VISIT@, followed by the start of the first
# visit's downloads with the size of each file in SITE that they fetch.
file(READ ${PICTURE} picture)
string(REPLACE "%" "%25" picture "${picture}")
string(REPLACE "#" "%23" picture "${picture}")
string(REPLACE "\"" "'" picture "${picture}")
string(REPLACE "\n" " " picture "${picture}")
set(picture "data:image/svg+xml,${picture}")
file(READ ${TEMPLATE} text)
string(REPLACE "@LOADING_PICTURE@" "${picture}" text "${text}")

set(scripts "")
string(REPLACE "," ";" SCRIPTS "${SCRIPTS}")
foreach(script IN LISTS SCRIPTS)
  file(READ ${script} script_text)
  string(APPEND scripts "${script_text}")
endforeach()
file(GLOB_RECURSE served RELATIVE ${SITE} ${SITE}/page.js ${SITE}/tessolin.js ${SITE}/tessolin.wasm
  ${SITE}/tessolin.data ${SITE}/images*/*.png ${SITE}/images*/*.webp ${SITE}/images*/*.plist
  ${SITE}/sounds/*)
list(SORT served)
set(sizes "")
foreach(path IN LISTS served)
  file(SIZE ${SITE}/${path} size)
  if(sizes)
    string(APPEND sizes ", ")
  endif()
  string(APPEND sizes "\"${path}\": ${size}")
endforeach()
string(APPEND scripts "new FirstVisit({ ${sizes} }).start();")
string(REPLACE "@FIRST_VISIT@" "${scripts}" text "${text}")
file(WRITE ${OUTPUT} "${text}")
