# Writes OUTPUT from TEMPLATE with PICTURE (an SVG file) in place of @LOADING_PICTURE@, so that
# the page shows its loading picture from the first paint, without another request.
file(READ ${PICTURE} picture)
file(READ ${TEMPLATE} text)
string(REPLACE "@LOADING_PICTURE@" "${picture}" text "${text}")
file(WRITE ${OUTPUT} "${text}")
