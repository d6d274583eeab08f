// A page of the appliance that lets the user pick the video output.
function check(condition, what) {
    if (!condition)
        throw new Error(what);
}

check(ctrl.GetVideoOutMode() == 0, "Direct3D at start, without a marker");
check(ctrl.Cookie == "", "no cookie at start");
ctrl.Cookie = "sid=4f2a";
check(ctrl.Cookie == "sid=4f2a", "the cookie reads back");

ctrl.SetVideoOutMode(1);
check(ctrl.GetVideoOutMode() == 0, "the control keeps what it read when it started");
var next = new ActiveXObject("VGRESOURCE.VGResourceCtrl.1");
check(next.GetVideoOutMode() == 1, "a new control reads the marker");

ctrl.SetVideoOutMode(2);
var last = new ActiveXObject("VGRESOURCE.VGResourceCtrl.1");
check(last.GetVideoOutMode() == 0, "2 means Direct3D: the marker is gone");
