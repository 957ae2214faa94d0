// Files the Set-Cookie headers of a response under the host and path of the
// URL that answered - a sub-resource's own, never the page's - and saves
// what they changed into the jar's list.
#pragma once

class CookieJar;
class Url;

void FileResponseCookies(CookieJar& jar, const char* headers, const Url& url);
