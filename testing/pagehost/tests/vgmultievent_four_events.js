// A page of the appliance that plays four recorded events side by side.
// The test puts "var serverPort = N;" and "var pageCookie = TEXT;" before it.
var kStart = 1000;      // seconds on the appliance's timeline
var kLength = 5;        // seconds of each event, as long as the server's streams
var asked = [false, false, false, false];

function check(condition, what) {
    if (!condition)
        throw new Error(what);
}

// One event of the stand-in server: MPEG-4, its id telling view and round.
function giveEvent(current, view, eventId, start) {
    var camera = "Camera " + (view + 1);
    if (current)
        ctrl.SetCurrentEventInfo(view, camera, "127.0.0.1", serverPort, pageCookie, eventId, "Motion", 0, start,
                                 start + kLength, 10 * kLength, 0, 1, 0);
    else
        ctrl.SetNextEventInfo(view, camera, "127.0.0.1", serverPort, pageCookie, eventId, "Motion", 0, start,
                              start + kLength, 10 * kLength, 0, 1, 0);
}

function ctrl_SearchEvent() {
    for (var view = 0; view < 4; ++view) {
        giveEvent(true, view, 20 + view, kStart);
        giveEvent(false, view, 30 + view, kStart + kLength);
    }
    ctrl.Play();
}

// Each view asks once for the event after its queued one.
function ctrl_NextEventInfo() {
    var view = ctrl.GetViewIdx();
    check(view >= 0 && view < 4, "NextEventInfo for view " + view);
    check(!asked[view], "view " + view + " asked twice");
    asked[view] = true;
    giveEvent(false, view, 40 + view, kStart + 2 * kLength);
}

function stopPlaying() {
    check(ctrl.GetProgressTime() >= kStart, "the shared time runs while playing");
    ctrl.Stop();
}

check(ctrl.GetViewIdx() == -1, "no view asked for its next event yet");
check(ctrl.GetProgressTime() == 0, "no shared time before playing");
ctrl.Cookie = pageCookie;
ctrl.Play();
