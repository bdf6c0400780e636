pragma ComponentBehavior: Bound
import QtQuick
import QtMultimedia
import Tillora.Core
import Tillora.Widgets

// A video advertisement: silent, covering the area, looping when asked; ended() when it plays to its
// end or cannot be opened. A spinner until the first frame.
Item {
    id: player
    property string file: ""
    property bool loop: false
    signal ended()

    MediaPlayer {
        id: media
        source: player.file
        loops: player.loop ? MediaPlayer.Infinite : 1
        videoOutput: output
        audioOutput: AudioOutput {
            muted: true
            volume: 0
        }
        onMediaStatusChanged: {
            if (mediaStatus === MediaPlayer.EndOfMedia && !player.loop)
                ending.start()
        }
        onErrorOccurred: function(error, errorString) {
            console.debug("Error initializing video: " + errorString)
            ending.start()
        }
    }
    // The end is told from the event loop: an error can come while the player is still being made, and
    // the next advertisement would then replace it from inside its own creation.
    Timer {
        id: ending
        interval: 0
        onTriggered: player.ended()
    }
    VideoOutput {
        id: output
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
    }
    AppSpinner {
        anchors.centerIn: parent
        visible: media.playbackState !== MediaPlayer.PlayingState
        size: 48
    }
    Component.onCompleted: media.play()
    Component.onDestruction: media.stop()
}
