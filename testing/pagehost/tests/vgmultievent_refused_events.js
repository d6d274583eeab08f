// A page that hands the control events it must refuse: every round fills
// the four views with bad events and plays; nothing may reach the server.
// The test puts "var serverPort = N;" and "var pageCookie = TEXT;" before it.
// A port above 65535 is the server's own port plus 65536, so a control that
// cut it to 16 bits would connect.
var rounds = [
    // MPEG-4 events
    [{port: 0}, {port: serverPort + 65536}, {cookie: pageCookie + "\r\nX-Injected: 1"},
     {ip: "127.0.0.1\r\nX-Injected: 1"}],
    // motion-JPEG events
    [{port: 0, mediaType: 0}, {port: serverPort + 65536, mediaType: 0}, {cookie: "a\nb", mediaType: 0},
     {eventName: "Motion\r\n", mediaType: 0}],
];
var round = 0;

function field(bad, name, good) {
    return bad[name] === undefined ? good : bad[name];
}

function ctrl_SearchEvent() {
    var events = rounds[round++];
    for (var view = 0; view < 4; ++view) {
        var bad = events[view];
        ctrl.SetCurrentEventInfo(view, "Camera", field(bad, "ip", "127.0.0.1"), field(bad, "port", serverPort),
                                 field(bad, "cookie", pageCookie), 50 + view, field(bad, "eventName", "Motion"),
                                 0, 1000, 1004, 40, 0, field(bad, "mediaType", 1), 0);
    }
    ctrl.Play();
}

// Whatever the last round left playing stops first, so Play asks the page
// for events again.
function nextRound() {
    ctrl.Stop();
    ctrl.Play();
}

ctrl.Cookie = pageCookie;
ctrl.Play();
