# Perl's own compile and link configuration, read from perl -MConfig, as the
# interface target qv_perl that every module links.
find_program(PERL_EXECUTABLE perl REQUIRED)
function(qv_perl_config var key)
  execute_process(COMMAND ${PERL_EXECUTABLE} -MConfig -e "print \$Config{${key}}"
                  OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${var} "${value}" PARENT_SCOPE)
endfunction()
qv_perl_config(PERL_ARCHLIB archlibexp)
qv_perl_config(PERL_CCFLAGS ccflags)
qv_perl_config(PERL_VERSION_STRING version)
separate_arguments(PERL_CCFLAGS_LIST UNIX_COMMAND "${PERL_CCFLAGS}")
# -I paths of Perl's configuration stay out: only its defines and code-generation flags matter.
list(FILTER PERL_CCFLAGS_LIST EXCLUDE REGEX "^-I")
if(NOT EXISTS ${PERL_ARCHLIB}/CORE/perl.h)
  message(FATAL_ERROR "Perl's headers are missing (${PERL_ARCHLIB}/CORE): install libperl-dev")
endif()
add_library(qv_perl INTERFACE)
target_include_directories(qv_perl SYSTEM INTERFACE ${PERL_ARCHLIB}/CORE)
target_compile_options(qv_perl INTERFACE ${PERL_CCFLAGS_LIST})
target_compile_definitions(qv_perl INTERFACE PERL_NO_GET_CONTEXT)
message(STATUS "Perl ${PERL_VERSION_STRING} from ${PERL_ARCHLIB}")
