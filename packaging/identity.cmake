# Who the program is, as the desktop, the package manager and the program itself see it.
# The web address is the project's HOMEPAGE_URL; the application id is its host's labels
# in reverse order (quillet.example.org gives org.example.quillet). Both reach the C++
# code through the configured header ui/face/Identity.h.
#   QUILLET_HOMEPAGE  https://quillet.example.org/
#   QUILLET_APP_ID    org.example.quillet
set(QUILLET_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
if(NOT QUILLET_HOMEPAGE MATCHES "^https?://([^/]+)/$")
    message(FATAL_ERROR "The project's HOMEPAGE_URL must be a web address ending in /")
endif()
string(REPLACE "." ";" quillet_host_labels "${CMAKE_MATCH_1}")
list(REVERSE quillet_host_labels)
list(JOIN quillet_host_labels "." QUILLET_APP_ID)
configure_file(${PROJECT_SOURCE_DIR}/ui/face/Identity.h.in
               ${PROJECT_BINARY_DIR}/configured/ui/face/Identity.h @ONLY)
