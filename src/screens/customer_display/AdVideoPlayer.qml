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
                player.ended()
        }
        onErrorOccurred: function(error, errorString) {
            console.debug("Error initializing video: " + errorString)
            player.ended()
        }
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
