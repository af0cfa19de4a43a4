# cmake -DSITE=<site> -DFILES=<file;...> -DTEMPLATE=<service-worker.js> -P site_version.cmake
# Writes the site's service worker with the build's version, a hash of all its files, and the
# list of files it keeps.
set(listed "")
set(quoted "")
foreach(file ${FILES})
  file(SHA256 "${SITE}/${file}" hash)
  string(APPEND listed "${file} ${hash}\n")
  list(APPEND quoted "'${file}'")
endforeach()
string(SHA256 DOSVGA_SITE_VERSION "${listed}")
string(SUBSTRING "${DOSVGA_SITE_VERSION}" 0 16 DOSVGA_SITE_VERSION)
list(JOIN quoted ", " DOSVGA_SITE_FILES)
configure_file("${TEMPLATE}" "${SITE}/service-worker.js" @ONLY)
