// The graphics library over the VGA planes (being written).
