// A page that plays four motion-JPEG events of the stand-in server as soon
// as it is opened. The test puts "var serverPort = N;" and
// "var pageCookie = TEXT;" before it, and opens the page many times over.
var kStart = 1000;
var kLength = 600;  // far longer than the page stays open

function ctrl_SearchEvent() {
    for (var view = 0; view < 4; ++view)
        ctrl.SetCurrentEventInfo(view, "Camera " + (view + 1), "127.0.0.1", serverPort, pageCookie, 50 + view, "Motion",
                                 0, kStart, kStart + kLength, 30 * kLength, 0, 0, 0);
    ctrl.Play();
}

ctrl.Play();
