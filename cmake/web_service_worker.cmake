# Writes the site's service worker from its template: the list of the site's files, and a
# version made of their contents, so that a site that changed in any file is a new version.
#   cmake -DSITE=... -DTEMPLATE=... -DFILES="a;b;c" -P web_service_worker.cmake
set(contents "")
set(listed "")
foreach(f ${FILES})
  file(SHA256 ${SITE}/${f} sum)
  string(APPEND contents "${f} ${sum}\n")
  string(APPEND listed "\"${f}\", ")
endforeach()
string(SHA256 ZM_WEB_VERSION "${contents}")
string(SUBSTRING ${ZM_WEB_VERSION} 0 16 ZM_WEB_VERSION)
string(APPEND listed "\"./\"")
set(ZM_WEB_FILES "${listed}")
configure_file(${TEMPLATE} ${SITE}/service_worker.js @ONLY)
