# Makes the build tree's copy of TagLib's source, afresh each time it runs, so that running it
# again never meets a half-changed copy (cmake -DFROM=fetched-source -DSOURCE=copy -P this).
#
# Every translation unit that includes <iostream> gets a static std::ios_base::Init, and that one
# object links libstdc++'s standard streams, all their locale facets and file buffers: close to
# a megabyte in the companion program, which never prints through a C++ stream. TagLib's headers
# include <iostream> only to declare its operator<< overloads, for which <ostream> is enough. The
# overloads' definitions go, since an object the link takes in brings every archive member its
# references name, used or not; a caller that streams a TagLib value fails to link, which says
# why at once. Its one real stream user, the default debug listener, writes through stdio. A file that no longer reads as expected fails the build, so that a new
# TagLib is looked at again rather than silently linked with its streams.
if(NOT FROM OR NOT SOURCE)
    message(FATAL_ERROR "usage: cmake -DFROM=dir -DSOURCE=dir -P taglib-without-iostream.cmake")
endif()
file(REMOVE_RECURSE ${SOURCE})
file(COPY ${FROM}/ DESTINATION ${SOURCE})

function(replace_in file from to)
    file(READ ${SOURCE}/${file} text)
    string(FIND "${text}" "${from}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${file}: '${from}' not found; TagLib's source is not the one expected")
    endif()
    string(REPLACE "${from}" "${to}" text "${text}")
    file(WRITE ${SOURCE}/${file} "${text}")
endfunction()

foreach(file taglib/toolkit/tstring.h taglib/toolkit/tbytevector.h taglib/toolkit/tstringlist.h
             taglib/toolkit/tbytevector.cpp taglib/mpeg/id3v2/id3v2synchdata.cpp
             taglib/mpeg/id3v2/id3v2header.cpp taglib/s3m/s3mfile.cpp taglib/ape/apefooter.cpp)
    replace_in(${file} "#include <iostream>" "#include <ostream>")
endforeach()
replace_in(taglib/toolkit/tstring.cpp
           "std::ostream &operator<<(std::ostream &s, const TagLib::String &str)\n{\n  s << str.to8Bit();\n  return s;\n}\n"
           "")
replace_in(taglib/toolkit/tbytevector.cpp
           "std::ostream &operator<<(std::ostream &s, const TagLib::ByteVector &v)\n{\n  for(unsigned int i = 0; i < v.size(); i++)\n    s << v[i];\n  return s;\n}\n"
           "")
replace_in(taglib/toolkit/tstringlist.cpp
           "std::ostream &operator<<(std::ostream &s, const StringList &l)\n{\n  s << l.toString();\n  return s;\n}\n"
           "")
replace_in(taglib/toolkit/tdebuglistener.cpp "#include <iostream>" "#include <cstdio>")
replace_in(taglib/toolkit/tdebuglistener.cpp "std::cerr << std::string(&buf[0]);"
           "std::fputs(&buf[0], stderr);")
replace_in(taglib/toolkit/tdebuglistener.cpp "std::cerr << msg;"
           "std::fputs(msg.toCString(true), stderr);")
